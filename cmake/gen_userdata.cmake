# The empty user data file of a new installation.
add_executable(mkuserdata ${CMAKE_SOURCE_DIR}/tools/mkuserdata.cpp)
target_link_libraries(mkuserdata PRIVATE zz_config)
add_custom_command(
  OUTPUT ${ZZ_RUN_DIR}/STANDARD.BPT
  COMMAND mkuserdata ${ZZ_RUN_DIR}/STANDARD.BPT
  DEPENDS mkuserdata
  COMMENT "Generating the empty user data file"
  VERBATIM)
add_custom_target(gen_userdata DEPENDS ${ZZ_RUN_DIR}/STANDARD.BPT)
add_dependencies(rundir gen_userdata)
