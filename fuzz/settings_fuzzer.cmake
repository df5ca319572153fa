# The settings-file reader, the port-name rules and the editor's text work: pure C++ of platform/.
add_executable(settings_fuzzer settings_fuzzer.cpp
  ${repoRoot}/platform/settings_text.cpp
  ${repoRoot}/platform/settings_store.cpp
  ${repoRoot}/platform/linux/settings_file.cpp
  ${repoRoot}/platform/linux/regular_file.cpp
  ${repoRoot}/platform/linux/device_path.cpp
  ${repoRoot}/platform/linux/serial_devices.cpp
  ${repoRoot}/platform/com_port_name.cpp
  ${repoRoot}/platform/linux/temporary_ports.cpp)
target_include_directories(settings_fuzzer PRIVATE ${repoRoot})
target_compile_options(settings_fuzzer PRIVATE ${commonOptions} ${fuzzedFlags})
target_link_options(settings_fuzzer PRIVATE ${fuzzedFlags})
