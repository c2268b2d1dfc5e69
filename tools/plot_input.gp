# SPDX-License-Identifier: MIT
# What the plot scripts share: their check that an input is the file they draw. Loaded
# by each script from its own folder, after it has set
#   INPUT    the file's name, as given
#   NAME     the script's name, for its messages ("plot_trace")
#   WHAT     what the file must be ("a balldrop trace")
#   HEADER   that file's header line, exactly
# It refuses, with one line that names the file and what is wrong, and status 1, a file
# whose first line is not HEADER (another program's file, say), a file that does not end
# in a newline (one cut short: gnuplot would read its last row, cut inside its last
# field, as a whole one) and a file with a line of more or fewer fields than HEADER (a
# row cut at a comma, a blank line: gnuplot would read it as a row with a gap, or as the
# end of a block). No picture is opened before.
#
# The file's bytes are read with head, tail, od and awk, its name quoted for the shell: every
# ' written as '\'', so that no name can change what the command does.
shell_quoted(s) = "'" . quote_rest(s) . "'"
quote_rest(s) = (strstrt(s, "'") == 0) ? s : \
  s[1 : strstrt(s, "'") - 1] . "'\\''" . quote_rest(s[strstrt(s, "'") + 1 :])
input_first_line = system("head -n 1 -- " . shell_quoted(INPUT) . " 2>/dev/null")
# A header with Windows' CR LF line ending is the same header.
if (strlen(input_first_line) > 0 && input_first_line[strlen(input_first_line):] eq "\r") {
  input_first_line = input_first_line[1 : strlen(input_first_line) - 1]
}
shown(s) = (strlen(s) <= 60) ? s : s[1:57] . "..."
if (!(input_first_line eq HEADER)) {
  print sprintf("%s: %s is not %s: its first line is '%s', not the header '%s'; nothing plotted", \
                NAME, INPUT, WHAT, shown(input_first_line), shown(HEADER))
  exit status 1
}
if (!(system("tail -c 1 -- " . shell_quoted(INPUT) . " 2>/dev/null | od -An -c") eq "  \\n")) {
  print sprintf("%s: %s does not end in a newline: its last row is cut short; nothing plotted", \
                NAME, INPUT)
  exit status 1
}
# Every line as many fields as the header (awk counts a blank line as 0 fields).
input_header_fields = 1
do for [input_at = 1:strlen(HEADER)] {
  if (HEADER[input_at:input_at] eq ",") { input_header_fields = input_header_fields + 1 }
}
input_odd_line = system(sprintf("awk -F, -v n=%d 'NF != n { print NR \" \" NF; exit }' < ", \
                                input_header_fields) . shell_quoted(INPUT) . " 2>/dev/null")
if (strlen(input_odd_line) > 0) {
  print sprintf("%s: %s is cut short or damaged: its line %s has %s fields, not the header's %d; " . \
                "nothing plotted", NAME, INPUT, word(input_odd_line, 1), word(input_odd_line, 2), \
                input_header_fields)
  exit status 1
}
