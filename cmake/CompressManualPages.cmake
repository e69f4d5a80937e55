# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) over the staged packages: Debian keeps manual
# pages compressed, gzip -9 without a name or time so that the package is the same
# on every build. The install rules keep them plain, as other prefixes read them.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_DIRECTORY}/*.[1-9]")
list(FILTER staged INCLUDE REGEX "/share/man/man[1-9]/[^/]+$")
foreach(page IN LISTS staged)
  execute_process(COMMAND gzip --best --no-name --force "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
