#include <gtest/gtest.h>

#include "PgBindParser.h"

using kep_pg::ConvertNamedBinds;
using kep_pg::PgStatement;

namespace {

struct Case {
    const char* name;
    const char* in;
    int count;
    const char* sql;              // expected statement
    std::vector<int> paramIndex;  // expected value order
};

TEST(PgBindParser, ConvertsBindsAndLeavesTextAlone) {
    const Case cases[] = {
        {"typed binds",
         "insert into t (a, b) values (:a<char[33]>, :b<int>);",
         2,
         "insert into t (a, b) values ($1, $2);",
         {0, 1}},
        {"untyped bind", "select * from t where id = :id", 1, "select * from t where id = $1", {0}},
        {"cast is no bind", "select now()::text, :v<int>::bigint", 1, "select now()::text, $1::bigint", {0}},
        {"quoted colon", "select ':x' || :y, 'it''s :z'", 1, "select ':x' || $1, 'it''s :z'", {0}},
        {"escape string", "select E'a\\' :no', :yes", 1, "select E'a\\' :no', $1", {0}},
        {"quoted identifier", "select \"a:b\" from t where c = :c", 1, "select \"a:b\" from t where c = $1", {0}},
        {"dollar quoted", "select $f$ :no $f$, $$:no$$, :yes", 1, "select $f$ :no $f$, $$:no$$, $1", {0}},
        {"line comment", "select :a -- :b\n, :c", 2, "select $1 -- :b\n, $2", {0, 1}},
        {"nested block comment", "select /* :a /* :b */ :c */ :d", 1, "select /* :a /* :b */ :c */ $1", {0}},
        {"repeated name by name", "select :a, :b, :a", 2, "select $1, $2, $1", {0, 1}},
        {"repeated name by occurrence", "select :a, :a", 2, "select $1, $2", {0, 1}},
        {"native parameters", "select $1, $2", 2, "select $1, $2", {0, 1}},
        {"no binds no values", "select 1", 0, "select 1", {}},
        {"digit after colon", "select arr[1:2] from t where x = :x", 1, "select arr[1:2] from t where x = $1", {0}},
        {"dollar inside name", "select a$b, :x", 1, "select a$b, $1", {0}},
    };
    for (const Case& c : cases) {
        PgStatement st;
        ASSERT_TRUE(ConvertNamedBinds(c.in, c.count, st)) << c.name << ": " << st.error;
        EXPECT_EQ(st.sql, c.sql) << c.name;
        EXPECT_EQ(st.paramIndex, c.paramIndex) << c.name;
    }
}

TEST(PgBindParser, RefusesMismatchesAndBrokenText) {
    struct Bad {
        const char* name;
        const char* in;
        int count;
    } cases[] = {
        {"too few values", "select :a, :b", 1},       {"too many values", "select :a", 2},
        {"values without binds", "select 1", 1},      {"native needs more", "select $1, $2", 1},
        {"mixed forms", "select :a, $1", 1},          {"unterminated quote", "select ':a", 0},
        {"unterminated identifier", "select \"a", 0}, {"unterminated comment", "select /* :a", 0},
        {"unterminated dollar", "select $x$ abc", 0}, {"bind type not closed", "select :a<int", 1},
        {"negative count", "select 1", -1},
    };
    for (const Bad& c : cases) {
        PgStatement st;
        EXPECT_FALSE(ConvertNamedBinds(c.in, c.count, st)) << c.name;
        EXPECT_FALSE(st.error.empty()) << c.name;
    }
    // A zero byte, also inside quoted text, would be taken for a bind marker.
    PgStatement st;
    EXPECT_FALSE(ConvertNamedBinds(std::string("select 'a\0b', :x", 17), 1, st));
    EXPECT_FALSE(ConvertNamedBinds(std::string("select :x\0", 10), 1, st));
}

}  // namespace
