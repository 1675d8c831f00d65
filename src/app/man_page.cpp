/*
 * Turns a CLI11 option table and some extra prose into one man page, built section by section in a
 * string stream. The program's own usage and options come first, then those of its subcommands,
 * then the sections from ManPageText. Text from outside passes through roff() before it reaches
 * the page, while the markup around it is written raw; escaping the finished page instead would
 * destroy its requests and font changes.
 */
#include "app/man_page.hpp"

#include "toolbox/version.hpp"

#include <CLI/CLI.hpp>

#include <sstream>

namespace olgui {

namespace {

// Text as roff prints it: backslashes and hyphens escaped, no line taken
// for a request.
std::string roff(const std::string& text) {
    // Each call counts as a line start, since the caller may put the piece there; the added \& has
    // no width, so it does no harm in the middle of a line. For example, ".txt" becomes "\&.txt".
    std::string out;
    bool line_start = true;
    for (char c : text) {
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        line_start = c == '\n';
    }
    return out;
}

std::string upper_case(std::string text) {
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// In roff a blank line or a leading space breaks the paragraph, so newlines become spaces and the
// description is filled as one.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// "-C, --dir DIR": the names in bold, the value in italics.
std::string option_head(const CLI::Option& o) {
    std::string names;
    // A positional gives its single name; other options give all their names, separated by commas.
    const std::string all = o.get_positional() ? o.get_name(true) : o.get_name(false, true);
    std::size_t start = 0;
    // For "-C,--dir" the comma at 2 yields "-C" and moves start to 3; the next search finds none,
    // so end is 8, "--dir" is taken, and start becomes 9, past the size, which ends the loop.
    while (start <= all.size()) {
        std::size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        if (!names.empty()) names += ", ";
        names += "\\fB" + roff(all.substr(start, end - start)) + "\\fR";
        start = end + 1;
    }
    const std::string type = o.get_type_name();
    // A flag expects no value, so its minimum is 0 and no type is printed after it.
    if (!o.get_positional() && !type.empty() && o.get_expected_min() > 0)
        names += " \\fI" + roff(type) + "\\fR";
    return names;
}

void options(std::ostringstream& page, const CLI::App& app) {
    for (const CLI::Option* o : app.get_options()) {
        if (o->get_group().empty()) continue; // hidden
        // .TP takes the next line alone as the tag, so the head must stay on one line and the
        // description start a new one.
        page << ".TP\n" << option_head(*o) << '\n' << roff(o->get_description());
        if (!o->get_default_str().empty())
            page << " (default: " << roff(o->get_default_str()) << ')';
        if (o->get_required()) page << " (required)";
        page << '\n';
    }
}

std::string usage(const CLI::App& app, const std::string& program) {
    std::string line = "\\fB" + roff(program) + "\\fR [\\fIOPTIONS\\fR]";
    for (const CLI::Option* o : app.get_options())
        if (o->get_positional()) line += " \\fI" + roff(o->get_name(true)) + "\\fR";
    return line;
}

} // namespace

std::string man_page(const CLI::App& app, const ManPageText& text) {
    const std::string name = app.get_name();
    std::ostringstream page;
    // The empty argument is the date; leaving it out altogether would shift the version into its
    // place.
    page << ".TH " << roff(upper_case(name)) << " 1 \"\" \"" << roff(name) << ' ' << program_version
         << "\" \"User Commands\"\n";
    page << ".SH NAME\n" << roff(name) << " \\- " << roff(text.summary) << '\n';
    // Without a filter CLI11 returns only the subcommands that were parsed; this one accepts all
    // that are defined.
    const auto subcommands = app.get_subcommands([](const CLI::App*) { return true; });
    page << ".SH SYNOPSIS\n" << usage(app, name) << '\n';
    for (const CLI::App* sub : subcommands)
        page << ".br\n" << usage(*sub, name + " " + sub->get_name()) << '\n';
    page << ".SH DESCRIPTION\n" << roff(one_line(app.get_description())) << '\n';
    page << ".SH OPTIONS\n";
    options(page, app);
    for (const CLI::App* sub : subcommands) {
        page << ".SH \"" << roff(upper_case(name + " " + sub->get_name())) << "\"\n"
             << roff(one_line(sub->get_description())) << '\n';
        options(page, *sub);
        if (!sub->get_footer().empty()) page << ".PP\n" << roff(sub->get_footer()) << '\n';
    }
    page << ".SH \"EXIT STATUS\"\n" << roff(app.get_footer()) << '\n';
    // Pointers keep the lists from being copied into the temporary array; they stay valid because
    // text outlives the loop.
    for (const auto& [heading, entries] :
         {std::pair{"ENVIRONMENT", &text.environment}, std::pair{"FILES", &text.files},
          std::pair{"EXAMPLES", &text.examples}}) {
        if (entries->empty()) continue;
        page << ".SH " << heading << '\n';
        for (const auto& [term, what] : *entries)
            page << ".TP\n\\fB" << roff(term) << "\\fR\n" << roff(what) << '\n';
    }
    page << ".SH \"SEE ALSO\"\n";
    // The .br puts each program on its own line, which filling would otherwise run together.
    for (const auto& [program, what] : text.see_also)
        page << "\\fB" << roff(program) << "\\fR(1), " << roff(what) << ";\n.br\n";
    page << "the guides in share/doc/olgui under the prefix olgui was installed into, "
         << "/usr/share/doc/olgui for the package.\n";
    return page.str();
}

} // namespace olgui
