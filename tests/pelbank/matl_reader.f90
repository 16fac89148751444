! A Fortran namelist reader of MATL groups, as a fire model declares them:
!
!   matl_reader fds|cfast < groups     every group of standard input
!   matl_reader fds|cfast FILE         the groups of an input file, found as
!                                      the models find them: a line whose
!                                      first characters (after blanks) are
!                                      "&MATL " or "&MATL" alone begins one;
!                                      the READ goes on from there and ends
!                                      with the line of the closing /
!
! The parameters (FDS: ID, FYI; CFAST: ID, MATERIAL, FYI, THICKNESS; both:
! CONDUCTIVITY, SPECIFIC_HEAT, DENSITY, EMISSIVITY) and those an input file
! may hold beside them, which the bank has no place for (ramps, heats of
! combustion and reaction, reactions, names of older versions).
!
! It prints, for each group, one line GROUP, then one line NAME=value per
! parameter: a text as read, without its trailing blanks; a number in
! ES26.17E3, which gives the double back; a logical as T or F. The first
! parameters are always printed ("absent" when the group left them out);
! the others, and each array element as NAME(I) or NAME(I,J), only when the
! group gave them a value. A group that does not read ends the program with
! status 3 and the reader's message.
program matl_reader
  use, intrinsic :: ieee_arithmetic, only: ieee_value, ieee_quiet_nan, ieee_is_nan
  implicit none
  integer, parameter :: n = 10, no_integer = -999999
  character(len=16) :: model
  character(len=1000) :: path
  ! Both models' parameters, and those beside them.
  character(len=64) :: id, material
  character(len=200) :: fyi
  double precision :: conductivity, specific_heat, density, emissivity, thickness
  character(len=64) :: conductivity_ramp, specific_heat_ramp
  double precision :: heat_of_combustion(n, n), heat_of_reaction(n), a(n), e(n), nu_spec(n, n)
  double precision :: reference_temperature(n), absorption_coefficient, boiling_temperature
  character(len=64) :: spec_id(n, n), matl_id(n, n)
  double precision :: nu_matl(n, n)
  integer :: n_reactions
  logical :: allow_shrinking
  double precision :: mw  ! a name of an older version
  integer :: unit, status
  character(len=300) :: message

  call get_command_argument(1, model)
  if (model /= 'fds' .and. model /= 'cfast') then
    write (0, '(A)') 'usage: matl_reader fds|cfast [FILE] (or groups on standard input)'
    stop 2
  end if
  if (command_argument_count() >= 2) then
    call get_command_argument(2, path)
    open (newunit=unit, file=trim(path), status='old', action='read')
    call scan(unit)
  else
    do
      call read_group(5, status)
      if (status < 0) exit
    end do
  end if

contains

  ! The models' way: a line at a time, a group read where one begins.
  subroutine scan(unit)
    integer, intent(in) :: unit
    character(len=4000) :: line, text
    integer :: status
    do
      read (unit, '(A)', iostat=status) line
      if (status /= 0) exit
      text = adjustl(line)
      if (text(1:6) == '&MATL ' .or. text(1:6) == '&MATL' // achar(9)) then
        backspace (unit)
        call read_group(unit, status)
        if (status < 0) exit
      end if
    end do
  end subroutine

  subroutine read_group(unit, status)
    integer, intent(in) :: unit
    integer, intent(out) :: status
    id = achar(0); fyi = achar(0); material = achar(0)
    conductivity_ramp = achar(0); specific_heat_ramp = achar(0)
    spec_id = achar(0); matl_id = achar(0)
    conductivity = not_read(); specific_heat = not_read(); density = not_read()
    emissivity = not_read(); thickness = not_read()
    heat_of_combustion = not_read(); heat_of_reaction = not_read(); a = not_read()
    e = not_read(); nu_spec = not_read(); reference_temperature = not_read()
    absorption_coefficient = not_read(); boiling_temperature = not_read()
    nu_matl = not_read(); mw = not_read()
    n_reactions = no_integer; allow_shrinking = .false.
    if (model == 'fds') then
      call read_fds(unit, status)
    else
      call read_cfast(unit, status)
    end if
    if (status < 0) return
    if (status > 0) call failed(status, message)
    write (*, '(A)') 'GROUP'
    call put_text('ID', id)
    if (model == 'fds') then
      call put_text('FYI', fyi)
    else
      call put_text('MATERIAL', material)
      call put_set_text('FYI', fyi)
    end if
    call put_number('CONDUCTIVITY', conductivity)
    call put_number('SPECIFIC_HEAT', specific_heat)
    call put_number('DENSITY', density)
    if (model == 'cfast') call put_number('THICKNESS', thickness)
    call put_number('EMISSIVITY', emissivity)
    if (model == 'fds') call put_set_number('THICKNESS', thickness)
    call put_matrix('HEAT_OF_COMBUSTION', heat_of_combustion)
    if (model == 'cfast') return
    call put_set_text('CONDUCTIVITY_RAMP', conductivity_ramp)
    call put_set_text('SPECIFIC_HEAT_RAMP', specific_heat_ramp)
    call put_vector('HEAT_OF_REACTION', heat_of_reaction)
    call put_vector('A', a)
    call put_vector('E', e)
    call put_matrix('NU_SPEC', nu_spec)
    call put_vector('REFERENCE_TEMPERATURE', reference_temperature)
    call put_set_number('ABSORPTION_COEFFICIENT', absorption_coefficient)
    call put_set_number('BOILING_TEMPERATURE', boiling_temperature)
    call put_text_matrix('SPEC_ID', spec_id)
    call put_text_matrix('MATL_ID', matl_id)
    call put_matrix('NU_MATL', nu_matl)
    if (n_reactions /= no_integer) write (*, '(A,I0)') 'N_REACTIONS=', n_reactions
    write (*, '(A,L1)') 'ALLOW_SHRINKING=', allow_shrinking
    call put_set_number('MW', mw)
  end subroutine

  ! Each model's group, named MATL in its own scope.
  subroutine read_fds(unit, status)
    integer, intent(in) :: unit
    integer, intent(out) :: status
    namelist /matl/ id, fyi, conductivity, specific_heat, density, emissivity, &
      conductivity_ramp, specific_heat_ramp, heat_of_combustion, heat_of_reaction, a, e, &
      nu_spec, reference_temperature, absorption_coefficient, boiling_temperature, spec_id, &
      matl_id, nu_matl, n_reactions, allow_shrinking, mw, thickness
    read (unit, nml=matl, iostat=status, iomsg=message)
  end subroutine

  subroutine read_cfast(unit, status)
    integer, intent(in) :: unit
    integer, intent(out) :: status
    namelist /matl/ id, material, fyi, conductivity, specific_heat, density, thickness, &
      emissivity, heat_of_combustion
    read (unit, nml=matl, iostat=status, iomsg=message)
  end subroutine

  subroutine put_text(name, text)
    character(len=*), intent(in) :: name, text
    if (text == achar(0)) then
      write (*, '(A,A)') name, '=absent'
    else
      write (*, '(A,A,A)') name, '=', trim(text)
    end if
  end subroutine

  subroutine put_set_text(name, text)
    character(len=*), intent(in) :: name, text
    if (text /= achar(0)) write (*, '(A,A,A)') name, '=', trim(text)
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

  subroutine put_set_number(name, value)
    character(len=*), intent(in) :: name
    double precision, intent(in) :: value
    if (.not. ieee_is_nan(value)) write (*, '(A,A,ES26.17E3)') name, '=', value
  end subroutine

  subroutine put_vector(name, values)
    character(len=*), intent(in) :: name
    double precision, intent(in) :: values(:)
    integer :: i
    do i = 1, size(values)
      if (.not. ieee_is_nan(values(i))) &
        write (*, '(A,A,I0,A,ES26.17E3)') name, '(', i, ')=', values(i)
    end do
  end subroutine

  subroutine put_matrix(name, values)
    character(len=*), intent(in) :: name
    double precision, intent(in) :: values(:, :)
    integer :: i, j
    do j = 1, size(values, 2)
      do i = 1, size(values, 1)
        if (.not. ieee_is_nan(values(i, j))) &
          write (*, '(A,A,I0,A,I0,A,ES26.17E3)') name, '(', i, ',', j, ')=', values(i, j)
      end do
    end do
  end subroutine

  subroutine put_text_matrix(name, values)
    character(len=*), intent(in) :: name
    character(len=*), intent(in) :: values(:, :)
    integer :: i, j
    do j = 1, size(values, 2)
      do i = 1, size(values, 1)
        if (values(i, j) /= achar(0)) &
          write (*, '(A,A,I0,A,I0,A,A)') name, '(', i, ',', j, ')=', trim(values(i, j))
      end do
    end do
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

end program
