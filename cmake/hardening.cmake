# The distribution's hardening for everything the Linux build makes, whatever the build type:
# stack protector and stack-clash checks, control-flow protection, position-independent
# executables, fortified libc calls, read-only relocations and immediate binding. `lintian` and
# `hardening-check` look for each of them in the packaged binaries. ELF and glibc only.
# Executables are linked as PIE, not only compiled as position-independent code.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong;-fstack-clash-protection;-fcf-protection>"
                    "$<$<COMPILE_LANGUAGE:CXX>:-Wformat;-Werror=format-security>")

# Fortified calls need the optimiser to know buffer sizes, so a build without it (Debug) goes
# without. An AddressSanitizer build checks every access already, and the fortified wrappers would
# hide calls from it.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=[a-z,]*address")
  add_compile_definitions("$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:_FORTIFY_SOURCE=2>")
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
