# Turns a program's --help text into a manual page, so that the page says
# exactly what --help says. Plain POSIX awk (mawk on Debian).
#   PROGRAM --help | awk -v version="$(PROGRAM --version)" -f help-to-man.awk
#
# The layout it reads:
#   Usage: NAME SYNOPSIS...          the synopsis, continued on indented lines
#   One sentence.                    what the program does: the NAME line
#   Paragraphs at column 0.
#     -o, --option ARG  text         an option: two spaces, its names and
#                     more text      arguments, its text at one column
#                       word  text   a list of words inside an option's text
#   Label: text                      after the options: a section of its own

function esc(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    return s
}

function trim(s) {
    sub(/^ +/, "", s)
    sub(/ +$/, "", s)
    return s
}

function indent_of(s) {
    match(s, /^ */)
    return RLENGTH
}

# A line of running text: options in bold, the synopsis' arguments in italics.
function mark(s,    n, words, i, w, lead, tail, core, out) {
    n = split(s, words, / +/)
    out = ""
    for (i = 1; i <= n; i++) {
        w = words[i]
        lead = ""
        tail = ""
        if (match(w, /^[("'\[]+/)) { lead = substr(w, 1, RLENGTH); w = substr(w, RLENGTH + 1) }
        if (match(w, /('s)?[]),.;:'"]*$/) && RLENGTH > 0) { tail = substr(w, RSTART); w = substr(w, 1, RSTART - 1) }
        if (w ~ /^--?[a-z][-a-z]*$/) core = "\\fB" esc(w) "\\fR"
        else if (w in metavariable) core = "\\fI" esc(w) "\\fR"
        else core = esc(w)
        out = out (i > 1 ? " " : "") esc(lead) core esc(tail)
    }
    return out
}

function emit(s) {
    if (s ~ /^[.']/) s = "\\&" s
    put(s)
}

# A word list is held until its end: its text column is that of its
# narrowest gap, as the help text lines the words up.
function put(s) {
    if (in_words) held[++held_count] = s
    else print s
}

function print_header(first,    summary) {
    summary = first
    sub(/\.$/, "", summary)
    summary = tolower(substr(summary, 1, 1)) substr(summary, 2)
    print ".\\\" Generated from the output of " name " --help; edit that text, not this file."
    print ".TH " esc(toupper(name)) " 1 \"\" \"" esc(version) "\" \"User Commands\""
    print ".SH NAME"
    print esc(name) " \\- " esc(summary)
    print ".SH SYNOPSIS"
    print ".B " esc(name)
    emit(mark(synopsis))
    print ".SH DESCRIPTION"
    header_done = 1
}

function end_word_list(    i, s) {
    if (!in_words) return
    in_words = 0
    print ".RS"
    print ".PD 0"
    for (i = 1; i <= held_count; i++) {
        s = held[i]
        if (s == ".TP") s = ".TP " word_width "n"
        print s
    }
    print ".PD"
    print ".RE"
    held_count = 0
}

# "  -o, --output DIR  text": the names and arguments before the first gap of
# two spaces, or the leading options and their arguments: upper-case ones,
# or the words to choose from ("--line-ends auto|lf|crlf").
function option_entry(line,    body, term, text, n, words, i) {
    body = substr(line, 3)
    if (match(body, /  +/)) {
        term = substr(body, 1, RSTART - 1)
        text = substr(body, RSTART + RLENGTH)
        if (!option_column) option_column = 1 + RSTART + RLENGTH
    } else {
        n = split(body, words, / /)
        term = ""
        for (i = 1; i <= n; i++) {
            if (words[i] ~ /^-/ || (i > 1 && (words[i] ~ /^[A-Z]+$/ || words[i] ~ /^[a-z]+(\|[a-z]+)+$/)))
                term = term (i > 1 ? " " : "") words[i]
            else break
        }
        text = ""
        for (; i <= n; i++) text = text (text == "" ? "" : " ") words[i]
    }
    print ".TP"
    emit(mark_term(term))
    if (text != "") emit(mark(text))
}

# Option names and the words to choose from in bold, other arguments in
# italics, commas and bars plain.
function mark_term(term,    n, words, i, w, comma, out) {
    n = split(term, words, / /)
    out = ""
    for (i = 1; i <= n; i++) {
        w = words[i]
        comma = ""
        if (w ~ /,$/) { comma = ","; w = substr(w, 1, length(w) - 1) }
        if (w ~ /^-/) w = "\\fB" esc(w) "\\fR"
        else if (w ~ /\|/) { gsub(/\|/, "\\fR|\\fB", w); w = "\\fB" w "\\fR" }
        else w = "\\fI" esc(w) "\\fR"
        out = out (i > 1 ? " " : "") w comma
    }
    return out
}

# "  word      text": a tagged line.
function word_entry(line,    body, term, text) {
    body = trim(line)
    match(body, /  +/)
    term = substr(body, 1, RSTART - 1)
    text = substr(body, RSTART + RLENGTH)
    if (!in_words || RSTART + RLENGTH - 1 < word_width) word_width = RSTART + RLENGTH - 1
    in_words = 1
    put(".TP")
    emit("\\fB" esc(term) "\\fR")
    emit(mark(text))
}

/^Usage: / {
    name = $2
    synopsis = substr($0, index($0, name) + length(name) + 1)
    n = split(synopsis, words, / +/)
    for (i = 1; i <= n; i++) {
        w = words[i]
        gsub(/[][.]/, "", w)
        if (w ~ /^[A-Z]+$/) metavariable[w] = 1
    }
    state = "usage"
    next
}

state == "usage" && /^ / {
    synopsis = synopsis " " trim($0)
    n = split(trim($0), words, / +/)
    for (i = 1; i <= n; i++) {
        w = words[i]
        gsub(/[][.]/, "", w)
        if (w ~ /^[A-Z]+$/) metavariable[w] = 1
    }
    next
}

/^$/ {
    if (state != "usage") paragraph_break = 1
    next
}

{
    if (!header_done) {
        print_header($0)
        state = "description"
        emit(mark($0))
        next
    }
}

/^  -/ {
    end_word_list()
    if (state != "options") print ".SH OPTIONS"
    state = "options"
    paragraph_break = 0
    option_entry($0)
    next
}

state == "options" && /^ / {
    line_indent = indent_of($0)
    if (line_indent > option_column && (word_column == 0 || line_indent == word_column) && trim($0) ~ /  /) {
        word_column = line_indent
        word_entry($0)
    } else if (line_indent > option_column && in_words) {
        emit(mark(trim($0)))
    } else {
        if (in_words) { end_word_list(); print ".IP" }
        emit(mark(trim($0)))
    }
    next
}

{
    if (state == "options" || state == "after") {
        end_word_list()
        if (paragraph_break && match($0, /^[A-Z][a-z]+( [a-z]+)*: /)) {
            print ".SH " esc(toupper(substr($0, 1, RLENGTH - 2)))
            emit(mark(substr($0, RLENGTH + 1)))
        } else {
            if (paragraph_break) print ".PP"
            emit(mark($0))
        }
        state = "after"
    } else {
        if (paragraph_break) print ".PP"
        emit(mark($0))
    }
    paragraph_break = 0
}

END {
    end_word_list()
}
