# The named command methods of the KT810 driver are generated from its command table at
# build time, so that the table stays the only place a command is described. The generator
# also refuses a table whose rows do not hold together.
set(_kt810_dir ${CMAKE_CURRENT_LIST_DIR})
set(_kt810_gen ${CMAKE_CURRENT_BINARY_DIR}/generated/legacy/drivers/kt810)
add_executable(varnik_kt810_methods ${PROJECT_SOURCE_DIR}/tools/kt810_methods/generate.cpp
                                    ${_kt810_dir}/command_table.cpp)
target_include_directories(varnik_kt810_methods PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_custom_command(
  OUTPUT ${_kt810_gen}/kt810_methods.inc ${_kt810_gen}/kt810_methods.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_kt810_gen}
  COMMAND varnik_kt810_methods ${_kt810_gen}/kt810_methods.inc ${_kt810_gen}/kt810_methods.cpp
  DEPENDS varnik_kt810_methods
  COMMENT "Generating the KT810 command methods from the command table"
  VERBATIM)
target_sources(varnik_legacy_drivers PRIVATE ${_kt810_gen}/kt810_methods.inc ${_kt810_gen}/kt810_methods.cpp)
target_include_directories(varnik_legacy_drivers PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
