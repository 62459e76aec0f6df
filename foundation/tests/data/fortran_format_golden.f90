! Golden table of formatted output (WRITE with a format) as gfortran's run-time writes it.
! Each case is preceded by a line "@<label>" written with format (A); the lines after it,
! up to the next "@" line, are the records the WRITE statement wrote.
! Regenerate (needs gfortran):
!   gfortran -O0 fortran_format_golden.f90 -o /tmp/fg && /tmp/fg > fortran_format_golden.txt
program format_golden
  implicit none
  integer, parameter :: i8 = selected_int_kind(18)
  integer, parameter :: dp = kind(1.0d0)
  real :: zero4, inf4, nan4
  zero4 = 0.0
  inf4 = huge(zero4)
  inf4 = inf4 * 10.0
  nan4 = zero4 / zero4

  call lab('I5 42')
  write (*, '(I5)') 42
  call lab('I5 -42')
  write (*, '(I5)') -42
  call lab('I3 overflow')
  write (*, '(I3)') 1234
  call lab('I3 -99')
  write (*, '(I3)') -99
  call lab('I3 -100')
  write (*, '(I3)') -100
  call lab('I5.3 7')
  write (*, '(I5.3)') 7
  call lab('I5.3 -7')
  write (*, '(I5.3)') -7
  call lab('I3.3 10')
  write (*, '(I3.3)') 10
  call lab('I4.0 0')
  write (*, '(I4.0)') 0
  call lab('I1 0')
  write (*, '(I1)') 0
  call lab('I0 123')
  write (*, '(I0)') 123
  call lab('I0 -5')
  write (*, '(I0)') -5
  call lab('I11 min')
  write (*, '(I11)') -huge(1)-1
  call lab('I2 overflow neg')
  write (*, '(I2)') -10
  call lab('F8.2 pi')
  write (*, '(F8.2)') 3.14159
  call lab('F8.2 -pi')
  write (*, '(F8.2)') -3.14159
  call lab('F8.2 0')
  write (*, '(F8.2)') 0.0
  call lab('F8.2 -0')
  write (*, '(F8.2)') -zero4
  call lab('F5.2 -0.001')
  write (*, '(F5.2)') -0.001
  call lab('F5.2 0.5')
  write (*, '(F5.2)') 0.5
  call lab('F4.2 0.5')
  write (*, '(F4.2)') 0.5
  call lab('F3.2 0.5')
  write (*, '(F3.2)') 0.5
  call lab('F4.2 -0.5')
  write (*, '(F4.2)') -0.5
  call lab('F3.2 -0.5')
  write (*, '(F3.2)') -0.5
  call lab('F8.2 overflow')
  write (*, '(F8.2)') 123456.0
  call lab('F6.1 99.95')
  write (*, '(F6.1)') 99.95
  call lab('F6.2 2.675')
  write (*, '(F6.2)') 2.675_dp
  call lab('F5.1 tie 0.25')
  write (*, '(F5.1)') 0.25
  call lab('F5.1 tie 0.75')
  write (*, '(F5.1)') 0.75
  call lab('F5.1 0.35')
  write (*, '(F5.1)') 0.35
  call lab('F4.0 tie 2.5')
  write (*, '(F4.0)') 2.5
  call lab('F4.0 tie 3.5')
  write (*, '(F4.0)') 3.5
  call lab('F6.2 12.345')
  write (*, '(F6.2)') 12.345
  call lab('F10.3 1e10')
  write (*, '(F10.3)') 1.0e10
  call lab('F8.2 big8')
  write (*, '(F8.2)') 1.0e300_dp
  call lab('F8.2 inf')
  write (*, '(F8.2)') inf4
  call lab('F8.2 -inf')
  write (*, '(F8.2)') -inf4
  call lab('F9.2 -inf')
  write (*, '(F9.2)') -inf4
  call lab('F5.2 -inf')
  write (*, '(F5.2)') -inf4
  call lab('F3.0 inf')
  write (*, '(F3.0)') inf4
  call lab('F3.0 -inf')
  write (*, '(F3.0)') -inf4
  call lab('F2.0 nan')
  write (*, '(F2.0)') nan4
  call lab('F8.2 nan')
  write (*, '(F8.2)') nan4
  call lab('F0.2 pi')
  write (*, '(F0.2)') 3.14159
  call lab('F0.2 0.5')
  write (*, '(F0.2)') 0.5
  call lab('F0.1 -0.25')
  write (*, '(F0.1)') -0.25
  call lab('F7.2 r8')
  write (*, '(F7.2)') -12.345678_dp
  call lab('F6.1 neg small')
  write (*, '(F6.1)') -0.04
  call lab('E14.6 12345.678')
  write (*, '(E14.6)') 12345.678
  call lab('E14.6 -0.000123')
  write (*, '(E14.6)') -0.000123
  call lab('E14.6 0')
  write (*, '(E14.6)') 0.0
  call lab('E14.6 -0')
  write (*, '(E14.6)') -zero4
  call lab('E14.4 1e-30')
  write (*, '(E14.4)') 1.0e-30
  call lab('E13.5 1e100')
  write (*, '(E13.5)') 1.0e100_dp
  call lab('E13.5 1e-100')
  write (*, '(E13.5)') -1.0e-100_dp
  call lab('E12.3 1e300')
  write (*, '(E12.3)') 1.0e300_dp
  call lab('E10.3 12.3')
  write (*, '(E10.3)') 12.3
  call lab('E9.3 12.3')
  write (*, '(E9.3)') 12.3
  call lab('E9.3 -12.3')
  write (*, '(E9.3)') -12.3
  call lab('E8.3 -12.3')
  write (*, '(E8.3)') -12.3
  call lab('E12.4E3 1.5e-5')
  write (*, '(E12.4E3)') 1.5e-5
  call lab('E10.3E1 1e10')
  write (*, '(E10.3E1)') 1.0e10
  call lab('E10.3E1 1e5')
  write (*, '(E10.3E1)') 1.0e5
  call lab('E14.6 round up')
  write (*, '(E14.6)') 9.9999996_dp
  call lab('D15.8 0.5e-5')
  write (*, '(D15.8)') 0.5d-5
  call lab('D10.3 1e-7')
  write (*, '(D10.3)') 1.0d-7
  call lab('D20.13 pi')
  write (*, '(D20.13)') 3.14159265358979d0
  call lab('D15.7 -1')
  write (*, '(D15.7)') -1.0d0
  call lab('D14.7 big')
  write (*, '(D14.7)') 1.0d120
  call lab('1PE14.6')
  write (*, '(1PE14.6)') 12345.678
  call lab('2PE14.6')
  write (*, '(2PE14.6)') 12345.678
  call lab('-1PE14.6')
  write (*, '(-1PE14.6)') 12345.678
  call lab('1PD15.7')
  write (*, '(1PD15.7)') -0.000123d0
  call lab('1P F then E')
  write (*, '(1P,F8.3,E12.4)') 1.5, 1.5
  call lab('E14.6 inf')
  write (*, '(E14.6)') inf4
  call lab('E14.6 nan')
  write (*, '(E14.6)') nan4
  call lab('G12.5 1')
  write (*, '(G12.5)') 1.0
  call lab('G12.5 0.01')
  write (*, '(G12.5)') 0.01
  call lab('G12.5 12345.6')
  write (*, '(G12.5)') 12345.6
  call lab('G12.5 123456.7')
  write (*, '(G12.5)') 123456.7
  call lab('G12.5 0')
  write (*, '(G12.5)') 0.0
  call lab('G14.5E3 r8')
  write (*, '(G14.5E3)') 0.5d-3
  call lab('G6 int')
  write (*, '(G6.0)') 42
  call lab('G3 log')
  write (*, '(G3.0)') .true.
  call lab('G5 char')
  write (*, '(G5.0)') 'ab'
  call lab('L1 T')
  write (*, '(L1)') .true.
  call lab('L3 F')
  write (*, '(L3)') .false.
  call lab('A abc')
  write (*, '(A)') 'abc'
  call lab('A5 abc')
  write (*, '(A5)') 'abc'
  call lab('A2 abc')
  write (*, '(A2)') 'abc'
  call lab('A8 fltid')
  write (*, '(A8)') '260915H1'
  call lab('A empty')
  write (*, '(A,A)') '', 'x'
  call lab('I3 5X trailing')
  write (*, '(I3,5X)') 1
  call lab('5X I3')
  write (*, '(5X,I3)') 1
  call lab('X between')
  write (*, '(I2,X,I2)') 1, 2
  call lab('echo 2X')
  write (*, '(2X,"TA AZMCOR=",F6.2,2X,"ELCOR= ",F6.2,2X,"RDELCORTA= ",F6.2)') 0.5, -1.25, 10.0
  call lab('bad input data')
  write (*, '(''Bad Input Data'',I4)') 5010
  call lab('quote doubled')
  write (*, '(''it''''s'',A)') '!'
  call lab('dquote doubled')
  write (*, '("say ""go""")')
  call lab('3I2')
  write (*, '(3I2)') 1, 2, 3
  call lab('3I2.2')
  write (*, '(3I2.2)') 5, 6, 7
  call lab('3I2 big')
  write (*, '(3I2)') 12, 345, -1
  call lab('8F10.3 x11')
  write (*, '(8F10.3)') 1.125, 2.125, 3.125, 4.125, 5.125, 6.125, 7.125, 8.125, 9.125, 10.125, 11.125
  call lab('10I6 x13')
  write (*, '(10I6)') 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91
  call lab('4F7.2')
  write (*, '(4F7.2)') 1.0, -2.5, 33.33, 4444.44
  call lab('3I2,X,3I2')
  write (*, '(3I2,X,3I2)') 12, 30, 0, 13, 5, 59
  call lab('2(I3,1X),A')
  write (*, '(2(I3,1X),A)') 1, 2, 'end'
  call lab('reversion group')
  write (*, '(''X='',I2,2('' ['',I1,'']''))') 1, 2, 3, 4, 5, 6, 7
  call lab('reversion whole')
  write (*, '(I3,'' m'')') 1, 2
  call lab('reversion repeat group')
  write (*, '(''H'',2(I2),''T'')') 1, 2, 3, 4, 5
  call lab('reversion nested')
  write (*, '(''A'',(I2,(I3)),''Z'')') 1, 2, 3, 4, 5
  call lab('slash')
  write (*, '(''A''/''B'')')
  call lab('I3/I3')
  write (*, '(I3/I3)') 1, 2
  call lab('double slash')
  write (*, '(''L1'',//,''L3'')')
  call lab('2slash')
  write (*, '(''L1'',2/,''L4'')')
  call lab('I3,/')
  write (*, '(I3,/)') 1
  call lab('stop before literal')
  write (*, '(I3,'' and '',I3)') 5
  call lab('colon')
  write (*, '(I3,:,'' and '',I3)') 5
  call lab('no items literal')
  write (*, '(''hello'')')
  call lab('no items I3')
  write (*, '(I3)')
  call lab('no items literal then I')
  write (*, '(''a='',I3,''b'')')
  call lab('T5')
  write (*, '(T5,"x")')
  call lab('T back')
  write (*, '(I3,T2,"z")') 123
  call lab('TL TR')
  write (*, '("abcdef",TL3,"X",TR2,"Y")')
  call lab('TL past start')
  write (*, '("ab",TL5,"Z")')
  call lab('T overwrite past')
  write (*, '("ab",T6,"c",T1,"Z")')
  call lab('hollerith')
  write (*, '(5HHELLO,I2)') 7
  call lab('no commas')
  write (*, '(1X''N=''I3)') 4
  call lab('create error')
  write (*, '(1X,''Error on Creating Output File= '',I5,1X,A)') 2, 'DUMMY'
  call lab('sweep ending')
  write (*, '(''3D PROCESSING COMPLETED ON SWEEP ENDING AT '',3I2.2)') 1, 2, 3
  call lab('I1,2F8.2,X,I2,4I1')
  write (*, '(I1,2F8.2,X,I2,4I1)') 1, 12.5, -270.25, 9, 1, 2, 3, 4
  call lab('F16.3,5F10.3')
  write (*, '(F16.3,5F10.3)') 1789123456.789d0, 15.5, -80.25, 3000.0, 123.4, -1.5
  call lab('8E14.4 x9')
  write (*, '(8E14.4)') -4.5e-4, -3.5e-3, -2.5e-2, -1.5e-1, 0.5e0, 1.5e1, 2.5e2, 3.5e3, 4.5e4
  call lab('I4,2I2.2')
  write (*, '(I4,2I2.2)') 2026, 9, 5
  call lab('case lower')
  write (*, '(i3,f6.2,a)') 1, 2.0, 'x'
  call lab('group repeat 3')
  write (*, '(3(I1,"-"),"!")') 1, 2, 3
  call lab('blank mode')
  write (*, '(BN,I3,BZ,I3)') 1, 2
  call lab('1PE14.6 0')
  write (*, '(1PE14.6)') 0.0
  call lab('G12.5 -0.5')
  write (*, '(G12.5)') -0.5
  call lab('G12.5 0.0999996')
  write (*, '(G12.5)') 0.0999996
  call lab('G12.5 0.099999')
  write (*, '(G12.5)') 0.099999
  call lab('G12.5 99999.6')
  write (*, '(G12.5)') 99999.6
  call lab('G12.5 99999.4')
  write (*, '(G12.5)') 99999.4
  call lab('G15.5 r8 9.99996')
  write (*, '(G15.5)') 9.99996_dp
  call lab('G15.5 r8 9.99994')
  write (*, '(G15.5)') 9.99994_dp
  call lab('E14.6 denormal')
  write (*, '(E14.6)') tiny(1.0)/1024.0
  call lab('D24.16 huge')
  write (*, '(D24.16)') huge(1.0_dp)
  call lab('F12.0 big')
  write (*, '(F12.0)') 1.0e9
  call lab('F4.1 9.96')
  write (*, '(F4.1)') 9.96
  call lab('I with i8')
  write (*, '(I20)') 123456789012_i8
contains
  subroutine lab(s)
    character(len=*), intent(in) :: s
    write (*, '(A)') '@' // s
  end subroutine lab
end program format_golden
