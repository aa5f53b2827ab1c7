// Texts handed to the Java side must be valid (modified) UTF-8, or the
// virtual machine aborts. The game's own texts are GBK.
#pragma once

#include <string>

// Valid UTF-8 stays as it is; otherwise the text is read as GBK; what is
// neither has each bad byte replaced by U+FFFD. Characters above U+FFFF
// become surrogate pairs and NUL becomes C0 80, as Java strings keep them.
std::string JavaText(const std::string& text);
