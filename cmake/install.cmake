# What `make install` (cmake --install) puts where, under GNUInstallDirs:
# the two programs, the man pages (manpages.cmake), the shell completions
# where bash-completion, zsh and fish look for them, the editor recipes,
# and the README and licence. `make uninstall` removes what the last
# install wrote, from its manifest.

install(TARGETS zelscan zelpp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# bash-completion loads a command's completion on demand from a file named
# after the command; fish likewise from COMMAND.fish. zsh reads every _NAME
# file of its function path: site-functions under the prefix, but on Debian
# the packaged ones come from vendor-completions, so a build for /usr (as
# `make package` configures) puts it there. -DZS_ZSH_COMPLETION_DIR=DIR
# (relative to the prefix) chooses another.
if(NOT ZS_ZSH_COMPLETION_DIR)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(ZS_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")
  else()
    set(ZS_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/site-functions")
  endif()
endif()
install(FILES completions/zelscan.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME zelscan)
install(FILES completions/zelpp.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME zelpp)
install(FILES completions/_zelscan DESTINATION ${ZS_ZSH_COMPLETION_DIR})
install(FILES completions/zelscan.fish completions/zelpp.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# Editor recipes, where the source tree has them.
install(DIRECTORY editors DESTINATION ${CMAKE_INSTALL_DATADIR}/zelscan OPTIONAL)

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} "-DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt"
          "-DOWN=${CMAKE_INSTALL_DATADIR}/zelscan|${CMAKE_INSTALL_DOCDIR}"
          -P "${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake"
  COMMENT "Removing what the last install wrote"
  VERBATIM)
