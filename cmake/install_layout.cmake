# Where `cmake --install` puts things under its prefix, as a Debian package
# lays them out: the programs (the four tools and the per-version programs
# docshot and docweb hand over to) in lib/viewstub, with links to the four
# tools in bin; the DOS stubs and menus and docweb's browser modules in
# share/viewstub; a man page per tool in share/man/man1. The tools find
# their data from their own folder, so an installed tree works wherever its
# prefix lies; VIEWSTUB_DATA_FROM_PROGRAMS is that path, relative.
include(GNUInstallDirs)
set(VIEWSTUB_PROGRAM_DIR lib/viewstub)
set(VIEWSTUB_DATA_DIR ${CMAKE_INSTALL_DATADIR}/viewstub)
file(RELATIVE_PATH VIEWSTUB_DATA_FROM_PROGRAMS /${VIEWSTUB_PROGRAM_DIR} /${VIEWSTUB_DATA_DIR})
