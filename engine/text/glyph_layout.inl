// Line breaking shared by the glyph renderers (included by glyph_renderer.h).
#pragma once

namespace eng {

template <class Advance>
std::vector<TextLine> layoutLines(const std::vector<char32_t>& text, int maxWidth, Advance advance) {
    std::vector<TextLine> lines;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (true) {
        TextLine line;
        line.begin = i;
        line.end = i;
        std::size_t lastSpace = n;  // the last space on this line, if any
        double widthAtSpace = 0;
        bool wrapped = false;
        while (i < n && text[i] != U'\n') {
            const double a = advance(text[i]);
            if (maxWidth > 0 && line.width + a > maxWidth && i > line.begin) {
                wrapped = true;
                if (lastSpace != n) {
                    // Break at the last space, which is dropped.
                    line.end = lastSpace;
                    line.width = widthAtSpace;
                    i = lastSpace + 1;
                }
                break;
            }
            if (text[i] == U' ') {
                lastSpace = i;
                widthAtSpace = line.width;
            }
            line.width += a;
            line.end = ++i;
        }
        lines.push_back(line);
        if (wrapped) {
            while (i < n && text[i] == U' ') ++i;  // a wrapped line starts at its word
            continue;
        }
        if (i >= n) break;
        ++i;  // the line feed starts the next line
    }
    return lines;
}

}  // namespace eng
