// Formulas over object attributes. Two evaluators read object values by the
// same 26 attribute names (`find_getter`):
//  - `expression` trees, integer-valued, built by splitting a text at its
//    first operator and parsing the right part again, so they group to the
//    right with no precedence: a-b-c is a - (b - c). Conditions use them.
//  - `expr_evaluation`, double-valued with precedence and parentheses; sums
//    that are not above 0 become 0 and differences that are not below 0
//    become 0, and every intermediate value is rounded to six significant
//    digits. Skill parameters use it. The data tables are written against
//    both behaviours exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace battle {

class object;

using object_getter = int32_t (object::*)() const;

// The getter of an attribute name (exact match), or null.
object_getter find_getter(const std::string& name);

class expression {
public:
    virtual ~expression() = default;
    virtual int32_t evaluate() const = 0;
    virtual void set_object(const object* o) { (void)o; }

    // Parses a formula; `text` is trimmed of spaces in place. Null when the
    // text cannot be parsed.
    static std::unique_ptr<expression> create(std::string& text);
};

class expression_const : public expression {
public:
    explicit expression_const(int32_t v) : m_value(v) {}
    int32_t evaluate() const override { return m_value; }

private:
    int32_t m_value;
};

class expression_attribute : public expression {
public:
    static std::unique_ptr<expression> create(const std::string& name);
    int32_t evaluate() const override;
    void set_object(const object* o) override { m_object = o; }

private:
    object_getter m_getter = nullptr;
    bool m_peer = false;
    const object* m_object = nullptr;
};

class expression_arithmetic : public expression {
public:
    // `op` must be exactly "+", "-", "*" or "/".
    static std::unique_ptr<expression> create(std::string& left, const std::string& op, std::string& right);
    void set_object(const object* o) override;

protected:
    std::unique_ptr<expression> m_left;
    std::unique_ptr<expression> m_right;
};

class expression_addition : public expression_arithmetic {
public:
    int32_t evaluate() const override;
};
class expression_subtraction : public expression_arithmetic {
public:
    int32_t evaluate() const override;
};
class expression_multiplication : public expression_arithmetic {
public:
    int32_t evaluate() const override;
};
class expression_division : public expression_arithmetic {
public:
    int32_t evaluate() const override;
};

// Evaluates a parameter formula for an object; see the banner.
int expr_evaluation(const object* o, const std::string& text);

}  // namespace battle
