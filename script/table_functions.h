// The data-table functions of "Global": each one is a row of data (the table,
// how the row is found, and per section a result program) run by one
// interpreter that pushes through the shared read and push layer.
//
// A result program is a list of items separated by blanks, pushed in order:
//   N<c>  the integer cell of column c, as a number
//   F<c>  the float cell of column c, as a number
//   T<c>  the text of column c
//   L<c>  the integer list of column c: its item count, then the items
//   C<c>  the item count of the integer list of column c
//   I<c>  the items of the integer list of column c, or the single number 0
//         when it has none
//   K<c>  item k of the integer list of column c, k being argument 4 (a
//         required number); nothing at all when k is outside the list
//   A<c>  the text of column c + k, k being argument 4 read as a number
//         (0 when absent); nothing at all when k is outside 0 to 8
//   Z     the number 0
//   P<c>  piece k of column c as a pair, k being argument 4 (a required
//         number); a piece is cut at ";" into integers, 0 for each one it
//         lacks, and a k outside the pieces gives zeros
//   R<c>  piece k of column c as a triple, as for P
//   E<c>  every piece of column c as a pair, in order
//   G<c>  every piece of column c as a triple, in order
//   S<c>  column c cut at ";": its first three integers, 0 for each missing
//   D<c>  the text of column c + t, t being argument 3 held to 0 to 2
//   X<c>  the text of column c + the user's language index (0 to 9; any
//         other index gives nothing at all)
//   *     every column of the row, each by its column's type
// A list column is a text of items separated by "|"; every run between two
// separators is an item, read as a decimal integer (0 when it holds none).
#pragma once

#include <vector>

#include "engine/script/script_fn.h"

namespace script {

// The descriptors of the table functions, in registration order.
const std::vector<eng::ScriptFn>& tableFunctions();

}  // namespace script
