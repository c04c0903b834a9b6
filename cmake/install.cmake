# What `make install` puts where, `make uninstall`, and the Debian package
# (`make package`). Paths follow the GNU layout under CMAKE_INSTALL_PREFIX
# (default /usr/local); DESTDIR is honoured by install and uninstall alike.
include(GNUInstallDirs)

set(K2_DATA ${CMAKE_SOURCE_DIR}/data)
set(K2_APPDIR ${CMAKE_INSTALL_DATADIR}/applications)
set(K2_MIMEDIR ${CMAKE_INSTALL_DATADIR}/mime/packages)
set(K2_ICONDIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
set(K2_EXAMPLEDIR ${CMAKE_INSTALL_DOCDIR}/examples)
set(K2_HELPERDIR ${CMAKE_INSTALL_LIBEXECDIR}/k2chr)

# Every directory a file goes to. Install notes those of them (and their
# parents) that it has to create, so that uninstall removes exactly those.
set(K2_INSTALL_DIRS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR}/man5
    ${K2_APPDIR} ${K2_MIMEDIR} ${K2_ICONDIR}/64x64/apps ${K2_ICONDIR}/256x256/apps
    ${K2_EXAMPLEDIR} ${K2_HELPERDIR})
set(K2_DIRS_RECORD ${CMAKE_BINARY_DIR}/install_dirs.txt)
# The files each install put in place, by DESTDIR: a record of our own, as
# a package built from this tree rewrites install_manifest.txt.
set(K2_FILES_RECORD ${CMAKE_BINARY_DIR}/install_files.txt)
# (A package's staging tree is no install to remember.)
install(CODE "
  if(NOT \"\$ENV{DESTDIR}\" MATCHES \"/_CPack_Packages/\")
    set(dests \"${K2_INSTALL_DIRS}\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/installdirs.cmake\")
    k2_note_new_dirs(\"${K2_DIRS_RECORD}\" \"\$ENV{DESTDIR}\" \"\${CMAKE_INSTALL_PREFIX}\" \"\${dests}\")
  endif()
")

# The programs; chrconv once it is part of the build.
set(K2_PROGRAMS k2chr celtrim chrconv)
set(K2_MAN1)
foreach(p ${K2_PROGRAMS})
  if(TARGET ${p})
    install(TARGETS ${p} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND K2_MAN1 ${CMAKE_SOURCE_DIR}/man/${p}.1)
  endif()
endforeach()
install(FILES ${K2_MAN1} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/man/k2chr.cfg.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

# The desktop entry starts the editor through a small helper that changes to
# the opened file's folder first.
file(RELATIVE_PATH K2_HELPER_TO_BIN ${CMAKE_INSTALL_FULL_LIBEXECDIR}/k2chr ${CMAKE_INSTALL_FULL_BINDIR})
configure_file(${K2_DATA}/k2chr-open.in ${CMAKE_BINARY_DIR}/data/k2chr-open @ONLY)
set(K2_OPEN ${CMAKE_INSTALL_FULL_LIBEXECDIR}/k2chr/k2chr-open)
configure_file(${K2_DATA}/k2chr.desktop.in ${CMAKE_BINARY_DIR}/data/k2chr.desktop @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/data/k2chr-open DESTINATION ${K2_HELPERDIR})
install(FILES ${CMAKE_BINARY_DIR}/data/k2chr.desktop DESTINATION ${K2_APPDIR})
install(FILES ${K2_DATA}/k2chr.xml DESTINATION ${K2_MIMEDIR})
foreach(size 64 256)
  install(FILES ${K2_DATA}/icons/k2chr-${size}.png DESTINATION ${K2_ICONDIR}/${size}x${size}/apps
          RENAME k2chr.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/examples/walker.chr ${CMAKE_SOURCE_DIR}/examples/k2chr.cfg
        DESTINATION ${K2_EXAMPLEDIR})

# A direct install (no DESTDIR, no package) makes the new file type known at once.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/installdirs.cmake\")
    k2_refresh_caches(\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  endif()
")

# Last of the rules: every file is installed by now.
install(CODE "
  if(NOT \"\$ENV{DESTDIR}\" MATCHES \"/_CPack_Packages/\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/installdirs.cmake\")
    k2_note_files(\"${K2_FILES_RECORD}\" \"\$ENV{DESTDIR}\" \"\${CMAKE_INSTALL_MANIFEST_FILES}\")
  endif()
")

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DFILES=${K2_FILES_RECORD}
          -DRECORD=${K2_DIRS_RECORD} -DDATADIR=${CMAKE_INSTALL_FULL_DATADIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the last install put in place")

# The Debian package: the same files under the same prefix (make package
# configures /usr in a build tree of its own); its dependencies are found from the libraries the
# programs link to.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME k2chr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pixel editor and tools for animated CHR game characters")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "k2chr is a mouse-driven 256-colour editor for the frames, hotspot, idle
frames and movement scripts of CHR characters; celtrim adds or removes
edge columns and rows of every frame.")
if(TARGET chrconv)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
chrconv converts characters to and from PNG sprite sheets with JSON, and
to animated GIF.")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "k2chr developers <k2chr@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
