# The run directory starts with a configuration that selects the built-in
# demo service, so the first connect works without a network. The program
# rewrites the file at the end of every run; it is copied only when missing.
add_custom_command(
  OUTPUT ${ZZ_RUN_DIR}/ZOZIZOZU.INI
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/run/ZOZIZOZU.INI ${ZZ_RUN_DIR}/ZOZIZOZU.INI
  DEPENDS ${CMAKE_SOURCE_DIR}/data/run/ZOZIZOZU.INI
  COMMENT "Preparing the first configuration of the run directory"
  VERBATIM)
add_custom_target(gen_runini DEPENDS ${ZZ_RUN_DIR}/ZOZIZOZU.INI)
add_dependencies(rundir gen_runini)
