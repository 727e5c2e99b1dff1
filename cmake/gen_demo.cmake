# The demo service's pages: data/demo/*.txt compiled into ${ZZ_RUN_DIR}/DEMO.
add_executable(mkdemo ${CMAKE_SOURCE_DIR}/tools/mkdemo.cpp
  ${CMAKE_SOURCE_DIR}/src/demo/demo_page_compiler.cpp
  ${CMAKE_SOURCE_DIR}/src/demo/demo_index.cpp
  ${CMAKE_SOURCE_DIR}/src/demo/cept_writer.cpp)
target_include_directories(mkdemo PRIVATE ${CMAKE_SOURCE_DIR}/src)
# The code page module the compiler converts with.
target_link_libraries(mkdemo PRIVATE zz_platform)

file(GLOB zz_demo_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/demo/*.txt)
add_custom_command(
  OUTPUT ${ZZ_RUN_DIR}/DEMO/DEMO.IDX
  COMMAND mkdemo ${CMAKE_SOURCE_DIR}/data/demo ${ZZ_RUN_DIR}/DEMO
  DEPENDS mkdemo ${zz_demo_sources}
  COMMENT "Compiling the demo service's pages"
  VERBATIM)
add_custom_target(gen_demo DEPENDS ${ZZ_RUN_DIR}/DEMO/DEMO.IDX)
add_dependencies(rundir gen_demo)
