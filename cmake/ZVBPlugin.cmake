# zvb_add_vst_plugin(<target> SOURCES <files...> LIBS <targets...>)
# A VST 2.x plug-in: a MODULE library (no "lib" prefix) whose dynamic symbol table holds
# only VSTPluginMain and main, so that hosts loading several plug-ins never bind one
# plug-in's framework symbols to another's.
set(ZVB_VST_EXPORTS "${CMAKE_CURRENT_LIST_DIR}/ZVBVstExports.map")
function(zvb_add_vst_plugin target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} zvb_warnings)
  # The entry sits in a static library: ask for it, or the linker leaves it out.
  target_link_options(${target} PRIVATE "-Wl,--version-script=${ZVB_VST_EXPORTS}" "-Wl,--undefined=VSTPluginMain")
  set_target_properties(${target} PROPERTIES PREFIX "" LINK_DEPENDS "${ZVB_VST_EXPORTS}")
endfunction()
