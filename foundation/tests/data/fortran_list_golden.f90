! Golden table of list-directed output ("PRINT *,") as gfortran's run-time writes it.
! Each case is preceded by a line "@<label>" written with format (A); the lines after it,
! up to the next "@" line, are what the PRINT statement wrote.
! Regenerate (needs gfortran):
!   gfortran -O0 fortran_list_golden.f90 -o /tmp/lg && /tmp/lg > fortran_list_golden.txt
program list_golden
  implicit none
  integer, parameter :: i8 = selected_int_kind(18)
  integer, parameter :: dp = kind(1.0d0)
  real :: zero4, inf4, nan4, big4
  real(dp) :: zero8, inf8, nan8, big8
  integer :: i

  zero4 = 0.0
  zero8 = 0.0_dp
  big4 = huge(1.0)
  big8 = huge(1.0_dp)
  inf4 = big4 * 10.0
  inf8 = big8 * 10.0_dp
  nan4 = zero4 / zero4
  nan8 = zero8 / zero8

  ! integers
  call lab('i4 0');            print *, 0
  call lab('i4 1');            print *, 1
  call lab('i4 -1');           print *, -1
  call lab('i4 max');          print *, huge(1)
  call lab('i4 min');          print *, -huge(1) - 1
  call lab('i4 pair');         print *, 12, -345
  call lab('i8 0');            print *, 0_i8
  call lab('i8 big');          print *, 123456789012_i8
  call lab('i8 max');          print *, huge(1_i8)
  call lab('i8 min');          print *, -huge(1_i8) - 1_i8
  call lab('i4 i8');           print *, 7, 7_i8
  ! logicals
  call lab('l T');             print *, .true.
  call lab('l TF');            print *, .true., .false.
  call lab('l i4 l');          print *, .false., 3, .true.
  ! REAL(4) magnitudes
  call lab('r4 0');            print *, 0.0
  call lab('r4 -0');           print *, -zero4
  call lab('r4 1');            print *, 1.0
  call lab('r4 -1');           print *, -1.0
  call lab('r4 1e-30');        print *, 1.0e-30
  call lab('r4 -1e-30');       print *, -1.0e-30
  call lab('r4 1e-10');        print *, 1.0e-10
  call lab('r4 1e-5');         print *, 1.0e-5
  call lab('r4 1e-2');         print *, 1.0e-2
  call lab('r4 0.0999');       print *, 0.0999
  call lab('r4 below 0.1');    print *, nearest(0.1, -1.0)
  call lab('r4 0.1');          print *, 0.1
  call lab('r4 0.5');          print *, 0.5
  call lab('r4 3.14159265');   print *, 3.14159265
  call lab('r4 below 10');     print *, nearest(10.0, -1.0)
  call lab('r4 10');           print *, 10.0
  call lab('r4 123.456');      print *, 123.456
  call lab('r4 -99999.5');     print *, -99999.5
  call lab('r4 1e5');          print *, 1.0e5
  call lab('r4 1e8');          print *, 1.0e8
  call lab('r4 below 1e9');    print *, nearest(1.0e9, -1.0)
  call lab('r4 1e9');          print *, 1.0e9
  call lab('r4 1e10');         print *, 1.0e10
  call lab('r4 1e15');         print *, 1.0e15
  call lab('r4 1e30');         print *, 1.0e30
  call lab('r4 -1e30');        print *, -1.0e30
  call lab('r4 huge');         print *, big4
  call lab('r4 tiny');         print *, tiny(1.0)
  call lab('r4 denormal');     print *, tiny(1.0) / 1024.0
  call lab('r4 inf');          print *, inf4
  call lab('r4 -inf');         print *, -inf4
  call lab('r4 nan');          print *, nan4
  call lab('r4 tie 0.125');    print *, 0.125
  call lab('r4 tie 2.5e-3');   print *, 2.5e-3
  call lab('r4 1/3');          print *, 1.0 / 3.0
  call lab('r4 2/3');          print *, 2.0 / 3.0
  call lab('r4 -2/3e7');       print *, -2.0e7 / 3.0
  call lab('r4 pair');         print *, 1.5, -2.25
  ! exact ties at the 9th significant digit: the run-time rounds half to even
  call lab('r4 tie E down');   print *, 2.0**(-13)
  call lab('r4 tie E neg');    print *, -(2.0**(-13))
  call lab('r4 tie E up');     print *, 3.0 * 2.0**(-13)
  call lab('r4 tie F down');   print *, 1234567.125
  call lab('r4 tie F up');     print *, 1234567.375
  ! REAL(8) magnitudes
  call lab('r8 0');            print *, 0.0_dp
  call lab('r8 -0');           print *, -zero8
  call lab('r8 1');            print *, 1.0_dp
  call lab('r8 0.1');          print *, 0.1_dp
  call lab('r8 below 0.1');    print *, nearest(0.1_dp, -1.0_dp)
  call lab('r8 1e-30');        print *, 1.0e-30_dp
  call lab('r8 1e-5');         print *, -1.0e-5_dp
  call lab('r8 pi');           print *, 3.14159265358979323846_dp
  call lab('r8 1/3');          print *, 1.0_dp / 3.0_dp
  call lab('r8 12345.678');    print *, 12345.678_dp
  call lab('r8 below 1e17');   print *, nearest(1.0e17_dp, -1.0_dp)
  call lab('r8 1e16');         print *, 1.0e16_dp
  call lab('r8 1e17');         print *, 1.0e17_dp
  call lab('r8 1e30');         print *, 1.0e30_dp
  call lab('r8 1e100');        print *, 1.0e100_dp
  call lab('r8 1e-100');       print *, 1.0e-100_dp
  call lab('r8 1e-300');       print *, -1.0e-300_dp
  call lab('r8 huge');         print *, big8
  call lab('r8 denormal');     print *, tiny(1.0_dp) / 1024.0_dp
  call lab('r8 inf');          print *, inf8
  call lab('r8 -inf');         print *, -inf8
  call lab('r8 nan');          print *, nan8
  call lab('r8 tie 0.125');    print *, 0.125_dp
  ! exact ties at the 17th significant digit
  call lab('r8 tie E down');   print *, 2.0_dp**(-25)
  call lab('r8 tie E up');     print *, 3.0_dp * 2.0_dp**(-25)
  call lab('r8 r4 mixed');     print *, 0.1, 0.1_dp
  ! characters mixed with numbers
  call lab('c only');          print *, 'Hello'
  call lab('c empty');         print *, ''
  call lab('c blanks');        print *, '  two leading'
  call lab('c c');             print *, 'ab', 'cd'
  call lab('c i4');            print *, 'N =', 42
  call lab('i4 c');            print *, 42, 'items'
  call lab('c i4 c i4');       print *, 'from', 1, 'to', 10
  call lab('c r4');            print *, 'x=', 2.5
  call lab('r4 c');            print *, 2.5, 'm/s'
  call lab('c r8');            print *, 'y=', -2.5_dp
  call lab('c l');             print *, 'flag', .true.
  call lab('l c');             print *, .true., 'flag'
  call lab('c e-form');        print *, 'small', 1.0e-20
  call lab('c c i4 c c');      print *, 'a', 'b', 5, 'c', 'd'
  call lab('c trailing');      print *, 'end  '
  call lab('msg');             print *, ' Bad Input Data', 12, ' line', 3
  ! long records
  call lab('long ints');       print *, (i, i = 1, 12)
  call lab('long reals');      print *, (real(i) * 1.5, i = 1, 8)
  call lab('long reals8');     print *, (real(i, dp) / 7.0_dp, i = 1, 6)
  call lab('long chars');      print *, repeat('x', 70), repeat('y', 30)
  call lab('long mixed');      print *, repeat('z', 75), 123456
  call lab('empty list');      print *
contains
  subroutine lab(s)
    character(len=*), intent(in) :: s
    write (*, '(A)') '@' // s
  end subroutine lab
end program list_golden
