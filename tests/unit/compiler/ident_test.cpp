// The identifier table: reserved words, efun names, per-file entries and
// the sweep at the end of a compilation.
#include <gtest/gtest.h>

#include <string>

#include "compiler/ident.h"
#include "compiler/lex_tokens.h"
#include "vm/efun_table.h"

TEST(LexIdent, ReservedWordsAndEfuns) {
    init_identifiers();
    EXPECT_EQ(num_reswords, 37);
    for (int i = 0; i < num_reswords; i++) {
        SCOPED_TRACE(reswords[i].word);
        ident_entry* e = lookup_ident(reswords[i].word);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->token & IHE_RESWORD);
        EXPECT_EQ(e->token & TOKEN_MASK, reswords[i].token);
        EXPECT_EQ(static_cast<int16_t>(e->meanings), reswords[i].sem_value);
    }
    ident_entry* w = lookup_ident("write");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->token & IHE_EFUN);
    EXPECT_EQ(w->efun, lookup_efun_row("write"));
    ident_entry* co = lookup_ident("call_other");
    ASSERT_NE(co, nullptr);
    EXPECT_EQ(co->efun, lookup_efun_row("call_other"));
    EXPECT_NE(co->efun, arrow_efun);
    EXPECT_EQ(lookup_ident("_call_other"), nullptr);
    EXPECT_EQ(lookup_ident("no_such_name_here"), nullptr);
}

TEST(LexIdent, PerFileMeaningsAreDroppedAtTheEnd) {
    init_identifiers();
    // A permanent name that receives a global meaning in this file.
    ident_entry* w = find_or_add_ident("write", FOA_GLOBAL_SCOPE);
    EXPECT_EQ(w, lookup_ident("write"));
    w->global = 4;
    w->meanings++;
    // Asking again does not link the entry twice.
    EXPECT_EQ(find_or_add_ident("write", FOA_GLOBAL_SCOPE), w);
    EXPECT_EQ(ident_dirty_list, w);
    EXPECT_EQ(w->dirty_link, nullptr);

    // Enough per-file names to fill several entry and text blocks.
    for (int i = 0; i < 1000; i++) {
        std::string name = "local_name_number_" + std::to_string(i);
        ident_entry* e = find_or_add_ident(name.c_str(), FOA_NEEDS_MALLOC);
        e->local = static_cast<int16_t>(i % 25);
        e->meanings++;
    }
    ident_entry* e500 = lookup_ident("local_name_number_500");
    ASSERT_NE(e500, nullptr);
    EXPECT_EQ(e500->local, 500 % 25);
    EXPECT_STREQ(e500->name, "local_name_number_500");

    free_unused_identifiers();
    EXPECT_EQ(lookup_ident("local_name_number_500"), nullptr);
    EXPECT_EQ(ident_dirty_list, nullptr);
    ident_entry* again = lookup_ident("write");
    ASSERT_EQ(again, w);
    EXPECT_EQ(again->global, -1);
    EXPECT_TRUE(again->token & IHE_EFUN);
    EXPECT_EQ(again->meanings, 1);
    // The table works as before for the next compilation.
    ident_entry* n = find_or_add_ident("local_name_number_500", FOA_NEEDS_MALLOC);
    EXPECT_EQ(n->local, -1);
    free_unused_identifiers();
}

TEST(LexIdent, PermanentEntriesMadeLaterStayFindable) {
    init_identifiers();
    ident_entry* s = find_or_add_perm_ident("some_simul_efun_name");
    s->token |= IHE_SIMUL;
    s->simul_efun = 3;
    s->meanings++;
    ident_entry* local = find_or_add_ident("a_file_name_only", FOA_NEEDS_MALLOC);
    local->function = 1;
    local->meanings++;
    free_unused_identifiers();
    ident_entry* found = lookup_ident("some_simul_efun_name");
    ASSERT_EQ(found, s);
    EXPECT_EQ(found->simul_efun, 3);
    EXPECT_EQ(lookup_ident("a_file_name_only"), nullptr);
}
