# Run by the install: writes the menu entry of program `entry` from its template `template` into
# share/applications of the prefix being installed to, with Exec naming the installed program.
# A path with characters the desktop would split or expand (a space, say) is quoted the way
# freedesktop.org's desktop entries quote: inside double quotes, ", `, $ and \ take a backslash,
# and the value's own escaping doubles every backslash once more. A % is doubled, as it would
# open a field code.
set(program "${CMAKE_INSTALL_PREFIX}/bin/${entry}")
if(program MATCHES "[^-A-Za-z0-9_./+,:@=]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(program "\"${quoted}\"")
endif()
string(REPLACE "%" "%%" CORVIK_DESKTOP_EXEC "${program}")
set(entry_path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/${entry}.desktop")
message(STATUS "Installing: ${entry_path}")
configure_file("${template}" "${entry_path}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry_path}")
