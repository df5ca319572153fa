# The settings-file reader, the port-name rules and the editor's text work: pure C++ of platform/.
add_executable(settings_fuzzer settings_fuzzer.cpp
  ${repoRoot}/platform/settings_text.cpp
  ${repoRoot}/platform/settings_store.cpp
  ${repoRoot}/platform/regular_file.cpp
  ${repoRoot}/platform/serial_devices.cpp)
target_include_directories(settings_fuzzer PRIVATE ${repoRoot})
target_compile_options(settings_fuzzer PRIVATE ${commonOptions} ${fuzzedFlags})
target_link_options(settings_fuzzer PRIVATE ${fuzzedFlags})
