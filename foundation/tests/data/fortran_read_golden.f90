! Golden table of READ statements as gfortran's run-time performs them, on the lines of
! fortran_read_input.txt read in order from one unit.  Each case prints "@<label>" with
! format (A) and then, list-directed, the IOSTAT value and the variables read (set to
! -7, -7.5, F and 'zzz' before each case).
! Regenerate (needs gfortran), from this directory:
!   gfortran -O0 fortran_read_golden.f90 -o /tmp/rg && /tmp/rg > fortran_read_golden.txt
program read_golden
  implicit none
  integer, parameter :: i8 = selected_int_kind(18)
  integer, parameter :: dp = kind(1.0d0)
  integer :: ios, i1, i2, i3, i4, i5, i6
  integer(i8) :: k8
  real :: r1, r2, r3, r4, r5
  real(dp) :: d1
  logical :: l1, l2, l3
  character(len=1) :: c1
  character(len=4) :: c4
  character(len=8) :: c8
  character(len=20) :: c20a, c20b, c20c
  character(len=8) :: line

  open (10, file='fortran_read_input.txt', status='old', action='read')

  call reset; call lab('list three ints')
  read (10, *, iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('list commas')
  read (10, *, iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('list reals')
  read (10, *, iostat=ios) r1, r2, r3, r4, r5; print *, ios, r1, r2, r3, r4, r5
  call reset; call lab('one value rest ignored')
  read (10, *, iostat=ios) i1; print *, ios, i1
  call reset; call lab('continues over lines')
  read (10, *, iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('null value')
  read (10, *, iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('repeat counts')
  read (10, *, iostat=ios) i1, i2, i3, i4, i5; print *, ios, i1, i2, i3, i4, i5
  call reset; call lab('slash ends')
  read (10, *, iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('bad integer')
  read (10, *, iostat=ios) i1; print *, ios, i1
  call reset; call lab('strings')
  read (10, *, iostat=ios) c20a, c20b, c20c; print *, ios, c20a, c20b, c20c
  call reset; call lab('logicals')
  read (10, *, iostat=ios) l1, l2, l3; print *, ios, l1, l2, l3
  call reset; call lab('real for integer')
  read (10, *, iostat=ios) i1; print *, ios, i1
  call reset; call lab('blank line skipped')
  read (10, *, iostat=ios) i1; print *, ios, i1
  call reset; call lab('trailing comma')
  read (10, *, iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('leading comma')
  read (10, *, iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('signs and int8')
  read (10, *, iostat=ios) i1, i2, k8; print *, ios, i1, i2, k8
  call reset; call lab('int overflow')
  read (10, *, iostat=ios) i1; print *, ios, i1
  call reset; call lab('real repeat')
  read (10, *, iostat=ios) r1, r2, r3; print *, ios, r1, r2, r3
  call reset; call lab('bad logical')
  read (10, *, iostat=ios) l1; print *, ios, l1
  call reset; call lab('bad real')
  read (10, *, iostat=ios) r1; print *, ios, r1
  call reset; call lab('undelimited strings')
  read (10, *, iostat=ios) c20a, c20b, c20c; print *, ios, c20a, c20b, c20c
  call reset; call lab('skip record')
  read (10, *, iostat=ios); print *, ios
  call reset; call lab('(3I2,X,3I2)')
  read (10, '(3I2,X,3I2)', iostat=ios) i1, i2, i3, i4, i5, i6; print *, ios, i1, i2, i3, i4, i5, i6
  call reset; call lab('(3I2) blanks')
  read (10, '(3I2)', iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('(3I2) embedded blanks')
  read (10, '(3I2)', iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('(3I2) short line')
  read (10, '(3I2)', iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('(3I2,A1)')
  read (10, '(3I2,A1)', iostat=ios) i1, i2, i3, c1; print *, ios, i1, i2, i3, c1
  call reset; call lab('(A8)')
  read (10, '(A8)', iostat=ios) c8; print *, ios, c8
  call reset; call lab('(A20) short line')
  read (10, '(A20)', iostat=ios) c20a; print *, ios, c20a
  call reset; call lab('(A4) into 8')
  read (10, '(A4)', iostat=ios) c8; print *, ios, c8
  call reset; call lab('(A8) into 4')
  read (10, '(A8)', iostat=ios) c4; print *, ios, c4
  call reset; call lab('(4F7.2)')
  read (10, '(4F7.2)', iostat=ios) r1, r2, r3, r4; print *, ios, r1, r2, r3, r4
  call reset; call lab('(F5.2) blanks')
  read (10, '(F5.2)', iostat=ios) r1; print *, ios, r1
  call reset; call lab('(F6.2) all blank')
  read (10, '(F6.2)', iostat=ios) r1; print *, ios, r1
  call reset; call lab('(F6.2) bad')
  read (10, '(F6.2)', iostat=ios) r1; print *, ios, r1
  call reset; call lab('(I3) bad')
  read (10, '(I3)', iostat=ios) i1; print *, ios, i1
  call reset; call lab('(I5) sign blanks')
  read (10, '(I5)', iostat=ios) i1; print *, ios, i1
  call reset; call lab('(I12) overflow')
  read (10, '(I12)', iostat=ios) i1; print *, ios, i1
  call reset; call lab('(I3) reversion')
  read (10, '(I3)', iostat=ios) i1, i2; print *, ios, i1, i2
  call reset; call lab('(F8.3) real8')
  read (10, '(F8.3)', iostat=ios) d1; print *, ios, d1
  call reset; call lab('(L3,L4)')
  read (10, '(L3,L4)', iostat=ios) l1, l2; print *, ios, l1, l2
  call reset; call lab('(BZ,I4)')
  read (10, '(BZ,I4)', iostat=ios) i1; print *, ios, i1
  call reset; call lab('(2X,I3)')
  read (10, '(2X,I3)', iostat=ios) i1; print *, ios, i1
  call reset; call lab('(T3,I2)')
  read (10, '(T3,I2)', iostat=ios) i1; print *, ios, i1
  call reset; call lab('(E10.2)')
  read (10, '(E10.2)', iostat=ios) r1; print *, ios, r1
  call reset; call lab('list mixed')
  read (10, *, iostat=ios) i1, r1; print *, ios, i1, r1
  call reset; call lab('list two')
  read (10, *, iostat=ios) i1, i2; print *, ios, i1, i2
  call reset; call lab('end of file mid list')
  read (10, *, iostat=ios) c20a, i1, i2; print *, ios, c20a, i1, i2
  ! (gfortran answers a READ after the end of file with a status of its own, 5001, so the
  ! plain end-of-file cases read the whole file again from the start.)
  call skip_all
  call reset; call lab('end of file')
  read (10, *, iostat=ios) i1; print *, ios, i1
  call skip_all
  call reset; call lab('end of file formatted')
  read (10, '(I3)', iostat=ios) i1; print *, ios, i1
  ! internal reads of one line
  line = '1 2'
  call reset; call lab('internal short line')
  read (line, *, iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  line = '5 6 7'
  call reset; call lab('internal one of many')
  read (line, *, iostat=ios) i1; print *, ios, i1
  call reset; call lab('internal blank')
  read (line(6:8), *, iostat=ios) i1; print *, ios, i1
  call reset; call lab('internal formatted short')
  read (line(1:3), '(3I2)', iostat=ios) i1, i2, i3; print *, ios, i1, i2, i3
  call reset; call lab('internal formatted two records')
  read (line(1:3), '(I2/I2)', iostat=ios) i1, i2; print *, ios, i1, i2
contains
  subroutine skip_all
    integer :: n
    close (10)
    open (10, file='fortran_read_input.txt', status='old', action='read')
    do n = 1, 52
      read (10, *)
    end do
  end subroutine skip_all
  subroutine reset
    i1 = -7; i2 = -7; i3 = -7; i4 = -7; i5 = -7; i6 = -7; k8 = -7
    r1 = -7.5; r2 = -7.5; r3 = -7.5; r4 = -7.5; r5 = -7.5; d1 = -7.5_dp
    l1 = .false.; l2 = .false.; l3 = .false.
    c1 = 'z'; c4 = 'zzz'; c8 = 'zzz'; c20a = 'zzz'; c20b = 'zzz'; c20c = 'zzz'
  end subroutine reset
  subroutine lab(s)
    character(len=*), intent(in) :: s
    write (*, '(A)') '@' // s
  end subroutine lab
end program read_golden
