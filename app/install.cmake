# What `cmake --install` puts where, and the Debian package that
# `cpack -G DEB` makes of it in the build directory. Included by the top
# CMakeLists.txt once every program target exists.
include(GNUInstallDirs)

# The programs installed into bin/, one line each. A program this build does
# not make (the viewer without VELT_GUI) is left out.
set(VELT_INSTALLED_PROGRAMS
  veltview
  veltview-png
  veltview-settings
  veltview-sample
  veltview-report
)
foreach(program IN LISTS VELT_INSTALLED_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    list(REMOVE_ITEM VELT_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()

# The viewer's menu entry and its icon in every size drawn (ui/pictures,
# veltview-<size>.png), in the icon theme every desktop falls back on.
set(VELT_ICON_SIZES "")
if(TARGET veltview)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/veltview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  file(GLOB icon_files ${PROJECT_SOURCE_DIR}/ui/pictures/veltview-*.png)
  foreach(icon IN LISTS icon_files)
    if(icon MATCHES "/veltview-([0-9]+)\\.png$")
      set(size ${CMAKE_MATCH_1})
      list(APPEND VELT_ICON_SIZES ${size})
      install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              RENAME veltview.png)
    endif()
  endforeach()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltview)

# The Debian package: the same tree under /usr. Its dependencies are what
# dpkg-shlibdeps finds the programs linked against (Qt 6, zlib, the C++
# runtime), the Qt platform plugins the viewer needs to open a window, and
# the Japanese font its windows are laid out with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltview)
set(CPACK_PACKAGE_VENDOR VeltView)
set(CPACK_PACKAGE_CONTACT "VeltView developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tally radio meteor echoes in spectrogram images")
set(CPACK_PACKAGE_DESCRIPTION
    "VeltView lists the PNG spectrograms a radio meteor observation writes, one
per ten minutes, shows each with magnified strips and a magnifier, reads
times and durations under the pointer and keeps the echo counts typed for
every image in veltdata.csv beside the images. Almost everything is done from
the keyboard. With veltview-png (the PNG codec from the command line),
veltview-settings (the settings file from a shell), veltview-sample (a
sample observation day) and veltview-report (the hourly counts of a tally
as the monthly bulletins collect them).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET veltview)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic")
endif()
include(CPack)
