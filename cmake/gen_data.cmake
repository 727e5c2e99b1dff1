# Country, modem and decoder lists and the driver files, from data/.
add_executable(mkdata ${CMAKE_SOURCE_DIR}/tools/mkdata.cpp ${CMAKE_SOURCE_DIR}/src/access/driver_file.cpp)
target_include_directories(mkdata PRIVATE ${CMAKE_SOURCE_DIR}/src)

file(GLOB zz_driver_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/drivers/*.drv.txt)
set(zz_data_outputs ${ZZ_RUN_DIR}/ZOZIZOZU.LND ${ZZ_RUN_DIR}/ZOZIZOZU.MOD ${ZZ_RUN_DIR}/ZOZIZOZU.DEC)
foreach(src ${zz_driver_sources})
  get_filename_component(drv ${src} NAME)
  string(REGEX REPLACE "\\.txt$" "" drv ${drv})
  string(TOUPPER ${drv} drv)
  list(APPEND zz_data_outputs ${ZZ_RUN_DIR}/${drv})
endforeach()

add_custom_command(
  OUTPUT ${zz_data_outputs}
  COMMAND mkdata ${CMAKE_SOURCE_DIR}/data ${ZZ_RUN_DIR}
  DEPENDS mkdata ${zz_driver_sources}
          ${CMAKE_SOURCE_DIR}/data/country/countries.txt
          ${CMAKE_SOURCE_DIR}/data/modems/modems.txt
          ${CMAKE_SOURCE_DIR}/data/decoders/decoders.txt
  COMMENT "Generating country, modem, decoder and driver files"
  VERBATIM)
add_custom_target(gen_data DEPENDS ${zz_data_outputs})
add_dependencies(rundir gen_data)
