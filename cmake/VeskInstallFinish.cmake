# Run by "cmake --install" after the files are in place (see VeskInstall.cmake).
# The paths below are those the installed program runs from; DESTDIR only
# says where they are written now. What is made here is written into the
# build folder first and installed with file(INSTALL), which puts it in the
# install manifest as install() does for the other files.
if(IS_ABSOLUTE "${VESK_BINDIR}")
  set(exec_dir "${VESK_BINDIR}")
else()
  set(exec_dir "${CMAKE_INSTALL_PREFIX}/${VESK_BINDIR}")
endif()
set(program "${exec_dir}/vesk")
set(staged "$ENV{DESTDIR}${program}")
file(MAKE_DIRECTORY "${VESK_STAGE_DIR}")

# The menu entry and the file type start the program by its full path: the
# prefix's bin folder need not be on the desktop's search path.
# In Exec the path is one quoted argument (a prefix may hold blanks): the
# characters special there are escaped by a backslash, which the file's
# string escapes double again, and a per cent sign doubled.
set(quoted "${program}")
string(REPLACE "\\" "\\\\\\\\" quoted "${quoted}")
foreach(special "\"" "`" "$")
  string(REPLACE "${special}" "\\\\${special}" quoted "${quoted}")
endforeach()
string(REPLACE "%" "%%" quoted "${quoted}")
file(READ "${VESK_DESKTOP_SOURCE}" entry)
string(REPLACE "\nExec=vesk " "\nExec=\"${quoted}\" " entry "${entry}")
string(REGEX REPLACE "\nTryExec=[^\n]*" "" entry "${entry}")
string(REPLACE "\nExec=" "\nTryExec=${program}\nExec=" entry "${entry}")
file(WRITE "${VESK_STAGE_DIR}/vesk.desktop" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VESK_DATADIR}/applications" TYPE FILE
     FILES "${VESK_STAGE_DIR}/vesk.desktop")

# The debug information goes to <prefix>/lib/debug/.build-id/xx/rest.debug,
# where a distribution keeps it (gdb and debuginfod find it there by the
# program's build id; for a prefix other than /usr, gdb is told the folder
# with "set debug-file-directory <prefix>/lib/debug"). Without a build id it
# lies beside the program as vesk.debug, named by a debug link.
if(NOT VESK_OBJCOPY OR NOT EXISTS "${staged}")
  return()
endif()
execute_process(COMMAND "${VESK_READELF}" -n "${staged}" OUTPUT_VARIABLE notes ERROR_QUIET)
if(notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  set(debug_dir "${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}")
  set(debug_name "${CMAKE_MATCH_2}.debug")
else()
  set(debug_dir "${exec_dir}")
  set(debug_name "vesk.debug")
endif()
set(debug_file "$ENV{DESTDIR}${debug_dir}/${debug_name}")
# A program already stripped (installed again unchanged) keeps the debug
# file it left before, which stays in the manifest.
execute_process(COMMAND "${VESK_READELF}" -S "${staged}" OUTPUT_VARIABLE sections ERROR_QUIET)
if(NOT sections MATCHES "\\.debug_info")
  if(EXISTS "${debug_file}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${debug_file}")
  endif()
  return()
endif()
set(kept_debug "${VESK_STAGE_DIR}/${debug_name}")
file(REMOVE "${kept_debug}")
execute_process(COMMAND "${VESK_OBJCOPY}" --only-keep-debug --compress-debug-sections "${staged}" "${kept_debug}"
                RESULT_VARIABLE kept)
if(NOT kept EQUAL 0)
  message(FATAL_ERROR "The debug information of ${staged} could not be kept apart")
endif()
file(INSTALL DESTINATION "${debug_dir}" TYPE FILE FILES "${kept_debug}")
execute_process(COMMAND "${VESK_OBJCOPY}" --strip-debug --strip-unneeded "--add-gnu-debuglink=${debug_file}"
                        "${staged}" RESULT_VARIABLE stripped)
if(NOT stripped EQUAL 0)
  message(FATAL_ERROR "${staged} could not be stripped")
endif()
