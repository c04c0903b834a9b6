# make uninstall: removes the files and the directories that the last
# install under the same DESTDIR put in place (install_files.txt and
# install_dirs.txt, one "DESTDIR|path" a line).
# cmake -DFILES=... -DRECORD=... -DDATADIR=... -P uninstall.cmake
cmake_minimum_required(VERSION 3.20)
set(destdir "$ENV{DESTDIR}")

include("${CMAKE_CURRENT_LIST_DIR}/installdirs.cmake")

k2_split("${FILES}" "${destdir}" files)
if(NOT files)
  message(STATUS "Nothing to uninstall under '${destdir}': no install of this tree put files there")
  return()
endif()
set(failed)
foreach(f ${files})
  set(path "${destdir}${f}")
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}")
      list(APPEND failed "${path}")
    endif()
  endif()
endforeach()

# The directories install created under this DESTDIR; other entries stay.
k2_split("${RECORD}" "${destdir}" mine)
set(keep "${mine_keep}")

# After a direct install the shared caches knew our types: they go with
# their folder when install created it and nothing else is left in it to
# describe, else they are made again without ours.
if(destdir STREQUAL "")
  file(GLOB others "${DATADIR}/mime/packages/*.xml")
  if(NOT others AND "${DATADIR}/mime" IN_LIST mine)
    file(REMOVE_RECURSE "${DATADIR}/mime")
  else()
    find_program(K2_UPDATE_MIME update-mime-database)
    if(K2_UPDATE_MIME AND IS_DIRECTORY "${DATADIR}/mime/packages")
      execute_process(COMMAND ${K2_UPDATE_MIME} "${DATADIR}/mime")
    endif()
  endif()
  file(GLOB others "${DATADIR}/applications/*.desktop")
  if(NOT others AND "${DATADIR}/applications" IN_LIST mine)
    file(REMOVE "${DATADIR}/applications/mimeinfo.cache")
  else()
    find_program(K2_UPDATE_DESKTOP update-desktop-database)
    if(K2_UPDATE_DESKTOP AND IS_DIRECTORY "${DATADIR}/applications")
      execute_process(COMMAND ${K2_UPDATE_DESKTOP} -q "${DATADIR}/applications")
    endif()
  endif()
endif()

# Deepest first; a directory that holds anything else stays.
list(REMOVE_DUPLICATES mine)
list(SORT mine)
list(REVERSE mine)
foreach(dir ${mine})
  file(GLOB left LIST_DIRECTORIES true "${destdir}${dir}/*" "${destdir}${dir}/.?*")
  if(IS_DIRECTORY "${destdir}${dir}" AND NOT left)
    message(STATUS "Removing ${destdir}${dir}/")
    file(REMOVE_RECURSE "${destdir}${dir}")
  endif()
endforeach()
k2_write_record("${RECORD}" "${keep}")
k2_write_record("${FILES}" "${files_keep}")

if(failed)
  message(FATAL_ERROR "Could not remove: ${failed}")
endif()
