# Installing the program: the executable, the data it ships, and what makes it
# a desktop citizen (the menu entry, the layout file type, the icon).
include(GNUInstallDirs)
install(TARGETS vesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds its data in <prefix>/share/vesk: everything data/ ships
# (paper lists, media table, figure shapes, postal-code dictionary).
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vesk)
# The page of supported papers the build made from the paper list.
install(FILES "${VESK_PAPER_PAGE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/vesk)
install(FILES resources/desktop/vesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/vesk-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vesk.xml)
install(FILES resources/icons/vesk.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
