# Installing the program: the executable, the data it ships, and what makes it
# a desktop citizen (the menu entry, the layout file type, the icon).
include(GNUInstallDirs)
install(TARGETS vesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The PDF reader, loaded when the program first reads a PDF picture; the
# program finds it from its own folder (src/platform/CMakeLists.txt).
install(TARGETS vesk_pdfpage LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vesk)
# The program finds its data in <prefix>/share/vesk: everything data/ ships
# (paper lists, media table, figure shapes, postal-code dictionary).
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vesk)
# The page of supported papers the build made from the paper list.
install(FILES "${VESK_PAPER_PAGE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/vesk)
install(FILES resources/desktop/vesk-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vesk.xml)
install(FILES resources/icons/vesk.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The menu entry names the installed program by its full path, and the
# program goes in without its debug information (most of its size), which is
# kept apart where debuggers look for it. Both are done when installing:
# the prefix can be chosen then (cmake --install --prefix).
# Both are made in the build folder and installed from there, so that the
# install manifest lists them with the other files (for removing an install).
install(CODE "
  set(VESK_DESKTOP_SOURCE \"${CMAKE_SOURCE_DIR}/resources/desktop/vesk.desktop\")
  set(VESK_STAGE_DIR \"${CMAKE_BINARY_DIR}/install-stage\")
  set(VESK_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VESK_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(VESK_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(VESK_OBJCOPY \"${CMAKE_OBJCOPY}\")
  set(VESK_READELF \"${CMAKE_READELF}\")")
install(SCRIPT cmake/VeskInstallFinish.cmake)
