# Panel bitmap files ZOZIZOZU.BMP and ZOZIZOZU.VGA from the pictures in data/panel/.
# The generator shares the screen layout and record format with the program.
add_executable(mkpanel
  ${CMAKE_SOURCE_DIR}/tools/mkpanel.cpp
  ${CMAKE_SOURCE_DIR}/src/screen/screen_layout.cpp
  ${CMAKE_SOURCE_DIR}/src/app/panel_bitmaps.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/framebuffer.cpp)
target_include_directories(mkpanel PRIVATE ${CMAKE_SOURCE_DIR}/src)

file(GLOB zz_panel_pictures CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/data/panel/mono/*.txt
  ${CMAKE_SOURCE_DIR}/data/panel/colour/*.txt)

add_custom_command(
  OUTPUT ${ZZ_RUN_DIR}/ZOZIZOZU.BMP ${ZZ_RUN_DIR}/ZOZIZOZU.VGA
  COMMAND mkpanel ${CMAKE_SOURCE_DIR}/data/panel ${ZZ_RUN_DIR}
  DEPENDS mkpanel ${zz_panel_pictures}
  COMMENT "Generating the panel bitmap files"
  VERBATIM)
add_custom_target(gen_panel DEPENDS ${ZZ_RUN_DIR}/ZOZIZOZU.BMP ${ZZ_RUN_DIR}/ZOZIZOZU.VGA)
add_dependencies(rundir gen_panel)
