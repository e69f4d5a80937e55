# bw_install_configured(<template.in> DESTINATION <folder under the prefix>
#                       [COMPONENT <name>] [EXCLUDE_FROM_ALL])
#
# Installs a file, such as a systemd unit, that names the installed program by its
# full path (@CMAKE_INSTALL_FULL_BINDIR@). It is configured when it is installed,
# not when the build is configured, so that the path is where this install puts the
# program: under --prefix, or /usr in a package made from a build tree configured
# for /usr/local. The installed name is the template's without ".in".
function(bw_install_configured template)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXCLUDE_FROM_ALL" "DESTINATION;COMPONENT" "")
  get_filename_component(name ${template} NAME_WLE)
  get_filename_component(source ${template} ABSOLUTE)
  set(staged ${CMAKE_CURRENT_BINARY_DIR}/install-time/${name})
  set(code "
    set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    configure_file(\"${source}\" \"${staged}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${arg_DESTINATION}\" TYPE FILE FILES \"${staged}\")")
  set(where)
  if(arg_COMPONENT)
    list(APPEND where COMPONENT ${arg_COMPONENT})
  endif()
  if(arg_EXCLUDE_FROM_ALL)
    list(APPEND where EXCLUDE_FROM_ALL)
  endif()
  install(CODE "${code}" ${where})
endfunction()
