"""The manual page olgui-plot(1), written from the script's own argument
parser, so that the page and --help cannot drift apart."""

import argparse


def roff(text):
    """Text as roff prints it: backslashes and hyphens escaped, no line
    taken for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\n".join("\\&" + line if line[:1] in (".", "'") else line
                     for line in text.split("\n"))


def option_head(action):
    """"-o, --output DIR": the names in bold, the value in italics."""
    if not action.option_strings:
        return f"\\fI{roff(action.metavar or action.dest)}\\fR"
    head = ", ".join(f"\\fB{roff(name)}\\fR" for name in action.option_strings)
    if action.nargs != 0:
        head += f" \\fI{roff(action.metavar or action.dest.upper())}\\fR"
    return head


def man_page(parser, synopses, summary, see_also):
    """The page in man(7) markup: the parser's description, its arguments
    and its epilog as the exit status. synopses are the argument lines
    after the program's name; see_also pairs a program with what it is
    for."""
    name = parser.prog
    lines = [f'.TH {roff(name.upper())} 1 "" "olgui" "User Commands"',
             ".SH NAME", f"{roff(name)} \\- {roff(summary)}", ".SH SYNOPSIS"]
    lines += "\n.br\n".join(f"\\fB{roff(name)}\\fR {roff(s)}" for s in synopses).split("\n")
    lines += [".SH DESCRIPTION", roff(" ".join(parser.description.split())), ".SH OPTIONS"]
    for action in parser._actions:
        if action.help == argparse.SUPPRESS:
            continue
        lines += [".TP", option_head(action), roff(action.help)]
    lines += [".SH \"EXIT STATUS\"", roff(parser.epilog), ".SH \"SEE ALSO\""]
    for program, what in see_also:
        lines += [f"\\fB{roff(program)}\\fR(1), {roff(what)};", ".br"]
    lines.append("the guides in share/doc/olgui under the prefix olgui was installed into, "
                 "/usr/share/doc/olgui for the package.")
    return "\n".join(lines) + "\n"
