# Helpers run at install time (see install.cmake).

# Appends to RECORD the directories among DESTS (relative to PREFIX) and
# their parents that do not exist yet under DESTDIR, one "DESTDIR|dir" a
# line, so that uninstall with the same DESTDIR removes exactly those.
function(k2_note_new_dirs record destdir prefix dests)
  set(new)
  foreach(d ${dests})
    set(dir "${prefix}/${d}")
    while(NOT IS_DIRECTORY "${destdir}${dir}" AND NOT dir STREQUAL "/" AND NOT dir STREQUAL "")
      list(APPEND new "${destdir}|${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
  endforeach()
  if(new)
    list(REMOVE_DUPLICATES new)
    string(REPLACE ";" "\n" lines "${new}")
    file(APPEND "${record}" "${lines}\n")
  endif()
endfunction()

# The shared caches of file types and desktop entries, when their tools are there.
function(k2_refresh_caches datadir)
  find_program(K2_UPDATE_MIME update-mime-database)
  if(K2_UPDATE_MIME AND IS_DIRECTORY "${datadir}/mime/packages")
    execute_process(COMMAND ${K2_UPDATE_MIME} "${datadir}/mime")
  endif()
  find_program(K2_UPDATE_DESKTOP update-desktop-database)
  if(K2_UPDATE_DESKTOP AND IS_DIRECTORY "${datadir}/applications")
    execute_process(COMMAND ${K2_UPDATE_DESKTOP} -q "${datadir}/applications")
  endif()
endfunction()

# The paths of RECORD's entries under DESTDIR in VAR, the other entries
# whole in VAR_keep.
function(k2_split record destdir var)
  set(mine)
  set(keep)
  if(EXISTS "${record}")
    file(STRINGS "${record}" entries)
    foreach(e ${entries})
      string(FIND "${e}" "|" bar REVERSE)
      string(SUBSTRING "${e}" 0 ${bar} d)
      math(EXPR start "${bar} + 1")
      string(SUBSTRING "${e}" ${start} -1 path)
      if(d STREQUAL destdir)
        list(APPEND mine "${path}")
      else()
        list(APPEND keep "${e}")
      endif()
    endforeach()
  endif()
  set(${var} "${mine}" PARENT_SCOPE)
  set(${var}_keep "${keep}" PARENT_SCOPE)
endfunction()

# Writes ENTRIES to RECORD, one a line, or removes RECORD when there are none.
function(k2_write_record record entries)
  if(entries)
    string(REPLACE ";" "\n" lines "${entries}")
    file(WRITE "${record}" "${lines}\n")
  else()
    file(REMOVE "${record}")
  endif()
endfunction()

# Replaces in RECORD the files of the last install under DESTDIR with
# FILES (the install's own list), one "DESTDIR|file" a line, so that
# uninstall with that DESTDIR removes exactly those, whatever other
# installs (a package's staging) wrote meanwhile.
function(k2_note_files record destdir files)
  k2_split("${record}" "${destdir}" old)
  set(lines ${old_keep})
  foreach(f ${files})
    list(APPEND lines "${destdir}|${f}")
  endforeach()
  k2_write_record("${record}" "${lines}")
endfunction()
