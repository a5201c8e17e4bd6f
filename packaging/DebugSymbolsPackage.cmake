# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): cpack's debug symbols
# package is brought to the form of Debian's own. Its md5sums name the files by their place in the
# package (cpack wrote its staging folder's), the .debug files are data (mode 0644), each build id
# is listed once (a library installed beside several programs is one file), the package names the
# source it comes from, and its documentation folder is a link to the main package's (copyright and
# changelog), on which it depends at the same version.
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE symbols RELATIVE ${tree} ${tree}/usr/*)
  list(SORT symbols)
  set(sums "")
  foreach(path ${symbols})
    file(CHMOD ${tree}/${path} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 ${tree}/${path} sum)
    string(APPEND sums "${sum}  ${path}\n")
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  file(MAKE_DIRECTORY ${tree}/usr/share/doc)
  file(CREATE_LINK ${CPACK_PACKAGE_NAME} ${tree}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym SYMBOLIC)

  file(STRINGS ${tree}/DEBIAN/control fields)
  set(control "")
  foreach(field ${fields})
    if(field MATCHES "^Build-Ids: (.*)$")
      string(REPLACE " " ";" ids "${CMAKE_MATCH_1}")
      list(REMOVE_DUPLICATES ids)
      list(JOIN ids " " ids)
      set(field "Build-Ids: ${ids}")
    elseif(field MATCHES "^Package: ")
      string(APPEND control "Source: ${CPACK_PACKAGE_NAME}\n")
    endif()
    string(APPEND control "${field}\n")
  endforeach()
  file(WRITE ${tree}/DEBIAN/control "${control}")

  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build ${tree} ${package}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
