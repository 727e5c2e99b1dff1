# The character fonts (letters 0, 1, A, U for the cells 12x10, 12x14, 12x12,
# 12x17) and MENUFONT.FNT, built from the glyph tables in data/fonts.
add_executable(mkfonts ${CMAKE_SOURCE_DIR}/tools/mkfonts.cpp ${CMAKE_SOURCE_DIR}/src/platform/code_page.cpp)
target_include_directories(mkfonts PRIVATE ${CMAKE_SOURCE_DIR}/src)

set(zz_font_inputs
  ${CMAKE_SOURCE_DIR}/data/fonts/fixed6x10.txt
  ${CMAKE_SOURCE_DIR}/data/fonts/fixed6x12.txt
  ${CMAKE_SOURCE_DIR}/data/fonts/fixed6x13.txt
  ${CMAKE_SOURCE_DIR}/data/fonts/fixed8x13.txt
  ${CMAKE_SOURCE_DIR}/data/fonts/menu_controls.txt
  ${CMAKE_SOURCE_DIR}/data/fonts/accented.txt)

set(zz_font_outputs ${ZZ_RUN_DIR}/MENUFONT.FNT)
foreach(zz_font_height 10 12 14 17)
  foreach(zz_font_letter 0 1 A U)
    list(APPEND zz_font_outputs ${ZZ_RUN_DIR}/C${zz_font_letter}12${zz_font_height}.FNT)
  endforeach()
endforeach()

add_custom_command(
  OUTPUT ${zz_font_outputs}
  COMMAND mkfonts ${CMAKE_SOURCE_DIR}/data/fonts ${ZZ_RUN_DIR}
  DEPENDS mkfonts ${zz_font_inputs}
  COMMENT "Generating the font files"
  VERBATIM)
add_custom_target(gen_fonts DEPENDS ${zz_font_outputs})
add_dependencies(rundir gen_fonts)
