// The computer's choices, made from data rows rather than code. The
// computer searcher narrows the targets the skill searcher found for a
// command skill to the ones the computer wants (aitarget rows named by the
// skill); the deploy searcher picks the field position for a card the
// computer deploys (aideploy rows named by the card, each optionally with a
// targetselect row). Each lives on the stack for one decision and owns only
// the current row's conditions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/searcher.h"

namespace battle {

class combat;
class skill;
class object;
struct aitarget_template;
struct aideploy_template;
struct targetselect_template;

class computer_searcher : public searcher {
public:
    // hint above 0: an aitarget row tried before the skill's own rows.
    computer_searcher(combat* battle, skill* s, object* user, int32_t hint);
    virtual ~computer_searcher() { term(); }
    computer_searcher(const computer_searcher&) = delete;
    computer_searcher& operator=(const computer_searcher&) = delete;

    // Loads the next row; false when none is left or the id has no row.
    bool init() override;
    void init_skill_target(const aitarget_template& row);
    // Tests one saved target and adds it to the skill when every rejector holds.
    bool search_target(object* o, int32_t buff_id);
    // Whether the skill ends with any target.
    bool run() override;
    void term();

    const std::vector<int32_t>& row_ids() const { return m_ids; }

private:
    combat* m_battle;
    skill* m_skill;
    object* m_user;
    std::size_t m_next = 0;
    std::vector<int32_t> m_ids;
    target_set_list m_saved_friend;
    target_set_list m_saved_enemy;
    std::vector<std::unique_ptr<condition>> m_rejectors;
    std::vector<std::unique_ptr<selector>> m_selectors;
};

class deploy_searcher : public searcher {
public:
    static constexpr uint8_t kNone = 255;

    // hint above 0: an aideploy row tried before the card's own rows.
    deploy_searcher(combat* battle, object* card, int32_t hint);
    virtual ~deploy_searcher() { term(); }
    deploy_searcher(const deploy_searcher&) = delete;
    deploy_searcher& operator=(const deploy_searcher&) = delete;

    bool init() override;
    bool search_target(const object* o) const;
    bool run() override;
    void term();
    // 0 to 6 once a position was chosen, else kNone.
    uint8_t position() const { return m_pos; }

    // The placement methods; each sets `pos` only on success.
    bool deploy_to_list_pos(const std::vector<int>& list, uint8_t& pos) const;
    bool deploy_to_dest_pos(int dest, uint8_t& pos) const;
    bool deploy_to_free_pos(uint8_t& pos) const;
    bool front_topmost_free_pos(uint8_t& pos) const;
    bool front_bottommost_free_pos(uint8_t& pos) const;
    bool back_topmost_free_pos(uint8_t& pos) const;
    bool back_bottommost_free_pos(uint8_t& pos) const;
    bool free_column_placement_front(uint8_t& pos) const;
    bool front_of_pos_back_occupied(uint8_t& pos) const;
    bool enemy_object_select(uint8_t& pos) const;
    bool friend_object_select(uint8_t& pos) const;

private:
    bool free(int p) const;
    int camp() const;
    const object* standing_object(int camp, int p) const;

    combat* m_battle;
    object* m_card;
    uint8_t m_pos = kNone;
    std::size_t m_next = 0;
    std::vector<int32_t> m_ids;
    const aideploy_template* m_row = nullptr;
    const targetselect_template* m_select = nullptr;
    std::vector<std::unique_ptr<condition>> m_acceptors;
    std::vector<std::unique_ptr<condition>> m_rejectors;
};

}  // namespace battle
