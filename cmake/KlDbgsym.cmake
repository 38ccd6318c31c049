# Run by cpack after the packages are written: brings the -dbgsym packages in line with the
# ones Debian's own tools make. CPack 3.25 lists their files in md5sums by the absolute path of
# its staging folder and marks the .debug files executable; the documentation folder is the
# main package's, through a link.
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(NOT file MATCHES "\\.ddeb$")
    continue()
  endif()
  get_filename_component(name "${file}" NAME)
  string(REGEX REPLACE "-dbgsym_.*" "" main "${name}")
  set(root "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-fix/${main}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-fix")
  execute_process(COMMAND dpkg-deb --raw-extract "${file}" "${root}" COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/*")
  list(SORT debug_files)
  set(md5sums "")
  foreach(path IN LISTS debug_files)
    file(CHMOD "${root}/${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 "${root}/${path}" sum)
    string(APPEND md5sums "${sum}  ${path}\n")
  endforeach()
  file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")
  file(MAKE_DIRECTORY "${root}/usr/share/doc")
  file(CHMOD "${root}/usr/share" "${root}/usr/share/doc" PERMISSIONS OWNER_READ OWNER_WRITE
    OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(CREATE_LINK "${main}" "${root}/usr/share/doc/${main}-dbgsym" SYMBOLIC)

  set(compression "${CPACK_DEBIAN_COMPRESSION_TYPE}")
  if(NOT compression)
    set(compression gzip)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Z${compression} --build "${root}" "${file}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${root}")
endforeach()
