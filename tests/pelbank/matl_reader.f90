! A Fortran namelist reader of MATL groups, as a fire model declares them:
!
!   matl_reader fds    < groups     ID, FYI, CONDUCTIVITY, SPECIFIC_HEAT,
!                                   DENSITY, EMISSIVITY
!   matl_reader cfast  < groups     ID, MATERIAL, CONDUCTIVITY, SPECIFIC_HEAT,
!                                   DENSITY, THICKNESS, EMISSIVITY
!
! It READs every group of standard input and prints, for each, one line
!   GROUP
! then one line NAME=value per parameter: a text as read, without its
! trailing blanks; a number in ES26.17E3, which gives the double back;
! "absent" for a parameter that the group left out. A group that does not
! read ends the program with status 3 and the reader's message.
program matl_reader
  use, intrinsic :: ieee_arithmetic, only: ieee_value, ieee_quiet_nan, ieee_is_nan
  implicit none
  character(len=16) :: model
  call get_command_argument(1, model)
  if (model == 'fds') then
    call read_fds()
  else if (model == 'cfast') then
    call read_cfast()
  else
    write (0, '(A)') 'usage: matl_reader fds|cfast < groups'
    stop 2
  end if

contains

  subroutine put_text(name, text)
    character(len=*), intent(in) :: name, text
    if (text == achar(0)) then
      write (*, '(A,A)') name, '=absent'
    else
      write (*, '(A,A,A)') name, '=', trim(text)
    end if
  end subroutine

  subroutine put_number(name, value)
    character(len=*), intent(in) :: name
    double precision, intent(in) :: value
    if (ieee_is_nan(value)) then  ! what stands for "not read"
      write (*, '(A,A)') name, '=absent'
    else
      write (*, '(A,A,ES26.17E3)') name, '=', value
    end if
  end subroutine

  subroutine failed(status, message)
    integer, intent(in) :: status
    character(len=*), intent(in) :: message
    write (0, '(A,I0,A,A)') 'matl_reader: status ', status, ': ', trim(message)
    stop 3
  end subroutine

  double precision function not_read()
    not_read = ieee_value(0d0, ieee_quiet_nan)
  end function

  subroutine read_fds()
    character(len=60) :: id
    character(len=200) :: fyi
    double precision :: conductivity, specific_heat, density, emissivity
    integer :: status
    character(len=300) :: message
    namelist /matl/ id, fyi, conductivity, specific_heat, density, emissivity
    do
      id = achar(0); fyi = achar(0)
      conductivity = not_read(); specific_heat = not_read()
      density = not_read(); emissivity = not_read()
      read (*, nml=matl, iostat=status, iomsg=message)
      if (status < 0) exit
      if (status > 0) call failed(status, message)
      write (*, '(A)') 'GROUP'
      call put_text('ID', id)
      call put_text('FYI', fyi)
      call put_number('CONDUCTIVITY', conductivity)
      call put_number('SPECIFIC_HEAT', specific_heat)
      call put_number('DENSITY', density)
      call put_number('EMISSIVITY', emissivity)
    end do
  end subroutine

  subroutine read_cfast()
    character(len=64) :: id
    character(len=64) :: material
    double precision :: conductivity, specific_heat, density, thickness, emissivity
    integer :: status
    character(len=300) :: message
    namelist /matl/ id, material, conductivity, specific_heat, density, thickness, emissivity
    do
      id = achar(0); material = achar(0)
      conductivity = not_read(); specific_heat = not_read(); density = not_read()
      thickness = not_read(); emissivity = not_read()
      read (*, nml=matl, iostat=status, iomsg=message)
      if (status < 0) exit
      if (status > 0) call failed(status, message)
      write (*, '(A)') 'GROUP'
      call put_text('ID', id)
      call put_text('MATERIAL', material)
      call put_number('CONDUCTIVITY', conductivity)
      call put_number('SPECIFIC_HEAT', specific_heat)
      call put_number('DENSITY', density)
      call put_number('THICKNESS', thickness)
      call put_number('EMISSIVITY', emissivity)
    end do
  end subroutine

end program
