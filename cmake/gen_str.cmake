# ZOZIZOZU.STR, the message file, from its readable source data/messages.txt.
add_executable(mkstr ${CMAKE_SOURCE_DIR}/tools/mkstr.cpp ${CMAKE_SOURCE_DIR}/src/platform/code_page.cpp)
target_include_directories(mkstr PRIVATE ${CMAKE_SOURCE_DIR}/src)
add_custom_command(
  OUTPUT ${ZZ_RUN_DIR}/ZOZIZOZU.STR
  COMMAND mkstr ${CMAKE_SOURCE_DIR}/data/messages.txt ${ZZ_RUN_DIR}/ZOZIZOZU.STR
  DEPENDS mkstr ${CMAKE_SOURCE_DIR}/data/messages.txt
  COMMENT "Generating ZOZIZOZU.STR"
  VERBATIM)
add_custom_target(gen_str DEPENDS ${ZZ_RUN_DIR}/ZOZIZOZU.STR)
add_dependencies(rundir gen_str)
