# Run by CPack on the staged install tree before it is packed: for the
# Debian package, the manual pages compressed and the changelog added, as
# Debian's policy asks, and the compiler's notes (.comment) taken out of the
# stripped binaries, as Debian's own packaging does. Other packages are left
# as installed.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB binaries ${root}/games/* ${root}/bin/*)
foreach(binary ${binaries})
  execute_process(COMMAND ${CPACK_FLIPSIDE_OBJCOPY} --remove-section=.comment ${binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB pages ${root}/share/man/man*/*)
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# A native package (no Debian revision): changelog.gz.
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})
file(COPY_FILE ${CPACK_FLIPSIDE_CHANGELOG} ${doc}/changelog)
execute_process(COMMAND gzip -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
# 0644, whatever the mode of the checkout's files (git archive's are 0664).
file(CHMOD ${doc}/changelog.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
