/*
 * Turns formula text into numbers in two separate ways that share one table of attribute names.
 * expression::create builds a tree of nodes working in 32-bit integers; set_object then hands an
 * object down to the leaves, and evaluate can be called again as its attributes change.
 * expr_evaluation instead splits the text into tokens and computes the result at once in doubles,
 * with parentheses and operator precedence. The same text can therefore give different results on
 * the two paths. In both, a name that is not in the table reads as 0.
 */
#include "combat/expression.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <cstdio>
#include <vector>

#include "combat/object.h"

namespace battle {

namespace {

// Used by the tokenizer, where parentheses are tokens too. expression::create looks for the four
// arithmetic signs alone and gives parentheses no meaning.
const std::string& operator_chars() {
    static const std::string ops = "+-*/()";
    return ops;
}

void trim_spaces(std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        s.clear();
        return;
    }
    std::size_t e = s.find_last_not_of(' ');
    s = s.substr(b, e - b + 1);
}

bool is_arith(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// Keeps the low 32 bits, so an overflowing result wraps instead of being undefined: 2147483647 + 1
// becomes -2147483648. Callers must widen to 64 bits before they calculate, or the overflow
// happens before this is reached.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

// The map is built once, on the first call. Names are case-sensitive and must match in full; an
// unknown name gives null, which callers have to test before calling through it.
object_getter find_getter(const std::string& name) {
    static const std::map<std::string, object_getter> getters = {
        {"id", &object::get_id},
        {"cardid", &object::get_cardid},
        {"cardcamp", &object::get_cardcamp},
        {"corename", &object::get_corename},
        {"leadership", &object::get_leadership},
        {"race", &object::get_race},
        {"attack", &object::get_attack},
        {"defense", &object::get_defense},
        {"dodge", &object::get_dodge},
        {"hp", &object::get_hp},
        {"sp", &object::get_sp},
        {"maxhp", &object::get_maxhp},
        {"maxsp", &object::get_maxsp},
        {"dealnum", &object::get_dealnum},
        {"deploynum", &object::get_deploynum},
        {"handcardnum", &object::get_handcardnum},
        {"gravecardnum", &object::get_gravecardnum},
        {"enemycardnum", &object::get_enemycardnum},
        {"skillnum", &object::get_skillnum},
        {"noskill", &object::is_only_id_attack},
        {"skillvalue", &object::get_skillvalue},
        {"enemyhandcardnum", &object::get_enemyhandcardnum},
        {"strength", &object::get_strength},
        {"losthp", &object::get_losthp},
        {"peercardnum", &object::get_peercard_num},
        {"lostmaxhp", &object::get_lostmaxhp},
    };
    auto it = getters.find(name);
    return it == getters.end() ? nullptr : it->second;
}

namespace {

// Each operator nests the parse one level deeper; a formula of a table is a
// few operators long, so a text this deep is malformed and is refused before
// it can exhaust the stack.
constexpr int kMaxFormulaDepth = 256;
// One counter per thread, so parses running in parallel do not use up each other's depth.
thread_local int g_create_depth = 0;

// Counts down in the destructor, so every early return of create restores the depth. A missed
// decrement would add up until valid formulas were refused.
struct depth_guard {
    depth_guard() { ++g_create_depth; }
    ~depth_guard() { --g_create_depth; }
};

}  // namespace

// Splits at the first operator and parses everything after it as the right operand, without
// precedence: `2*3+4` is 2*(3+4) = 14 and `10-3-2` is 10-(3-2) = 9. The left part holds no
// operator, so only the right side nests deeper. The caller's text is trimmed in place, and null
// means the text was refused.
std::unique_ptr<expression> expression::create(std::string& text) {
    depth_guard depth;
    if (g_create_depth > kMaxFormulaDepth) return nullptr;
    trim_spaces(text);
    if (text.empty()) return nullptr;
    std::size_t at = text.find_first_of("+-*/");
    if (at == std::string::npos) {
        // Any digit makes the operand a constant, so attribute names must not contain one: `hp2`
        // would become the constant 0.
        if (text.find_first_of("0123456789") != std::string::npos)
            return std::make_unique<expression_const>(std::atoi(text.c_str()));
        return expression_attribute::create(text);
    }
    // Takes adjacent operators as one run. A run such as `*-` matches no operator in
    // expression_arithmetic::create, so `3*-2` is refused as a whole.
    std::size_t run_end = at;
    while (run_end < text.size() && is_arith(text[run_end])) ++run_end;
    std::string left = text.substr(0, at);
    std::string op = text.substr(at, run_end - at);
    std::string right = text.substr(run_end);
    trim_spaces(left);
    trim_spaces(right);
    if (!left.empty() && !right.empty()) return expression_arithmetic::create(left, op, right);
    // Nothing stands before the operator, so it is read as a sign from the full text: `-5` gives
    // -5.
    if (!right.empty()) return std::make_unique<expression_const>(std::atoi(text.c_str()));
    if (!left.empty()) return std::make_unique<expression_const>(std::atoi(left.c_str()));
    return nullptr;
}

std::unique_ptr<expression> expression_attribute::create(const std::string& name) {
    auto e = std::unique_ptr<expression_attribute>(new expression_attribute());
    std::string rest = name;
    // The underscore is part of the prefix, so `peercardnum` stays an ordinary name. A text
    // shorter than five characters simply compares unequal.
    if (rest.compare(0, 5, "peer_") == 0) {
        e->m_peer = true;
        rest = rest.substr(5);
    }
    // An unknown name still yields a node, with a null getter that evaluate reads as 0, so a
    // misspelling is not reported here.
    e->m_getter = find_getter(rest);
    return e;
}

int32_t expression_attribute::evaluate() const {
    const object* o = m_object;
    if (o && m_peer) o = o->peer_object();
    if (!o || !m_getter) return 0;
    return (o->*m_getter)();
}

std::unique_ptr<expression> expression_arithmetic::create(std::string& left, const std::string& op,
                                                          std::string& right) {
    std::unique_ptr<expression_arithmetic> e;
    if (op == "+")
        e = std::make_unique<expression_addition>();
    else if (op == "-")
        e = std::make_unique<expression_subtraction>();
    else if (op == "*")
        e = std::make_unique<expression_multiplication>();
    else if (op == "/")
        e = std::make_unique<expression_division>();
    else
        return nullptr;
    e->m_left = expression::create(left);
    e->m_right = expression::create(right);
    // One refused operand refuses the whole formula. This also guarantees that set_object and
    // evaluate can use both children without a null check.
    if (!e->m_left || !e->m_right) return nullptr;
    return e;
}

void expression_arithmetic::set_object(const object* o) {
    m_left->set_object(o);
    m_right->set_object(o);
}

int32_t expression_addition::evaluate() const {
    return wrap(static_cast<int64_t>(m_left->evaluate()) + m_right->evaluate());
}
int32_t expression_subtraction::evaluate() const {
    return wrap(static_cast<int64_t>(m_left->evaluate()) - m_right->evaluate());
}
int32_t expression_multiplication::evaluate() const {
    return wrap(static_cast<int64_t>(m_left->evaluate()) * m_right->evaluate());
}
int32_t expression_division::evaluate() const {
    // Dividing in 64 bits matters for -2147483648 / -1, which has no 32-bit result and would
    // otherwise be undefined; here it wraps. The quotient is cut toward zero, so 7 / 2 is 3.
    int64_t r = m_right->evaluate();
    if (r == 0) return 0;
    return wrap(static_cast<int64_t>(m_left->evaluate()) / r);
}

// ---- expr_evaluation ----

namespace {

// Six significant digits, as the default stream format of a double ("%g").
double round_trip(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::strtod(text, nullptr);
}

class evaluator {
public:
    evaluator(const object* o, const std::string& text) : m_object(o) { tokenize(text); }

    double run() {
        double v = sum();
        return v;
    }

private:
    // Spaces stay inside the tokens, so an attribute name has to touch its operators: in `hp +3`
    // the name looked up is `hp ` with the space, which is not in the table.
    void tokenize(const std::string& text) {
        std::string cur;
        for (char c : text) {
            if (operator_chars().find(c) != std::string::npos) {
                if (!cur.empty()) m_tokens.push_back(cur);
                cur.clear();
                m_tokens.push_back(std::string(1, c));
            } else {
                cur.push_back(c);
            }
        }
        if (!cur.empty()) m_tokens.push_back(cur);
    }

    // Includes the end check, so the parser can peek after the last token.
    bool at(const char* op) const { return m_pos < m_tokens.size() && m_tokens[m_pos] == op; }

    double value_of(const std::string& token) const {
        // Tested before the table because the whole token, prefix included, is passed on to the
        // object.
        if (token.compare(0, 9, "cardCount") == 0) return m_object ? m_object->get_count_card(token) : 0;
        if (object_getter g = find_getter(token)) return m_object ? (m_object->*g)() : 0;
        return std::strtod(token.c_str(), nullptr);
    }

    static double add(double a, double b) {
        double r = a + b;
        return round_trip(r > 0 ? r : 0);
    }
    static double sub(double a, double b) {
        double r = a - b;
        return round_trip(r < 0 ? r : 0);
    }

    double sum() {
        double left = 0;
        // A leading minus takes 0 as its left operand.
        if (!at("-")) left = product();
        while (at("+") || at("-")) {
            bool plus = at("+");
            ++m_pos;
            double right = product();
            left = plus ? add(left, right) : sub(left, right);
        }
        return left;
    }

    // Works from left to right and keeps fractions, so `7/2*2` is 7. A zero divisor gives an
    // infinity or NaN, which expr_evaluation turns into an int at the end.
    double product() {
        double left = primary();
        while (at("*") || at("/")) {
            bool times = at("*");
            ++m_pos;
            double right = primary();
            left = round_trip(times ? left * right : left / right);
        }
        return left;
    }

    double primary() {
        if (m_pos >= m_tokens.size()) return 0;
        // Nesting beyond any real formula reads as 0 rather than running the
        // stack out.
        if (m_depth >= kMaxNesting) {
            // Jumping to the end makes every later at() false, so the loops of all outer levels
            // stop at once.
            m_pos = m_tokens.size();
            return 0;
        }
        if (at("(")) {
            ++m_pos;
            ++m_depth;
            double v = sum();
            --m_depth;
            // A missing closing parenthesis is accepted: `(2*3` gives 6.
            if (at(")")) ++m_pos;
            return v;
        }
        if (at("-")) {
            ++m_pos;
            ++m_depth;
            double v = sub(0, primary());
            --m_depth;
            return v;
        }
        // A missing operand reads as 0 and the token is left for the caller, so in `(2*)` the
        // parenthesis still closes its group. The loops cannot stall on this, as they step past an
        // operator before asking for an operand.
        if (at("+") || at("*") || at("/") || at(")")) return 0;
        return value_of(m_tokens[m_pos++]);
    }

    static constexpr int kMaxNesting = 256;
    const object* m_object;
    std::vector<std::string> m_tokens;
    std::size_t m_pos = 0;
    int m_depth = 0;
};

}  // namespace

int expr_evaluation(const object* o, const std::string& text) {
    double v = evaluator(o, text).run();
    // A division by zero or a huge value has no integer form; it reads as 0
    // or the nearest limit instead of an undefined conversion.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    // The cast drops the fraction toward zero: 3.7 gives 3 and -3.7 gives -3. The checks above
    // must come first, because converting NaN or an out-of-range double is undefined.
    return static_cast<int>(v);
}

}  // namespace battle
