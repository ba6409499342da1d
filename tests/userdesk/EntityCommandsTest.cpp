// The undoable entity and policy commands on a store, through a command processor as
// the frame uses it.

#include "UserdeskFixture.h"

#include "EntityCommands.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using namespace userdesk;

// Wraps a plain std::string as an ax::String, so that steps described by plain names can be handed
// to the store and the commands.
ax::String S(const std::string& s)
{
    return ax::String(s);
}

// Mirrors the store from its notifications only, the way the frame's tree does.
struct TreeMirror : ax::UserManagerListener {
    // Names as the notifications last reported them, with users and groups kept apart; matches
    // compares these sets with a fresh fill of the store.
    std::set<std::string> users, groups;
    bool modified = false;
    // Lower-cases byte by byte, casting through unsigned char because std::tolower on a negative
    // char is undefined; the random test uses it to make names that differ only in letter case.
    static std::string lower(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    void fill(const ax::UserManager& store)
    {
        // Every entity whose kind is not UserKind goes into groups, so the two sets together hold
        // every name the store lists.
        for (const auto& e : store.getEntities())
            (e.second->kind() == ax::Entity::UserKind ? users : groups).insert(e.second->getName().toString());
    }
    void onModified(bool m) override { modified = m; }
    void onEntityAdded(ax::Entity* e) override
    {
        (e->kind() == ax::Entity::UserKind ? users : groups).insert(e->getName().toString());
    }
    void onEntityChanged(ax::Entity*) override {}
    // The notification carries only a name, so the name is erased from both sets.
    void onEntityRemoved(const ax::String& n) override
    {
        users.erase(n.toString());
        groups.erase(n.toString());
    }
    // The new name goes into the set that held the old one; if neither set held the old name,
    // nothing is inserted, and matches will then report the difference.
    void onEntityRenamed(const ax::String& o, const ax::String& n) override
    {
        if (users.erase(o.toString()))
            users.insert(n.toString());
        else if (groups.erase(o.toString()))
            groups.insert(n.toString());
    }
    void onMemberAdded(ax::Group*, ax::Entity*) override {}
    void onMemberRemoved(ax::Group*, ax::Entity*) override {}
    // Builds a second mirror straight from the store and requires exactly equal name sets, so any
    // missed, extra or stale add, remove or rename notification fails; member notifications are
    // ignored, so memberships are not checked here.
    bool matches(const ax::UserManager& store) const
    {
        TreeMirror fresh;
        fresh.fill(store);
        return fresh.users == users && fresh.groups == groups;
    }
};

// One command, described by names so that it can be built again on another store.
struct Step {
    // rng() % 6 in the random test picks one of these six kinds by position.
    enum Kind { AddUser, AddGroup, Delete, UpdateUser, UpdateGroup, Policy } kind;
    std::string target, newName, description;
    bool enabled = true;
    std::vector<std::string> groups; // UpdateUser: the groups the user shall belong to
    std::vector<std::string> members; // UpdateGroup: the group's members afterwards
    // The "Max Jobs" value for UpdateGroup and the "Minimum Password Length" value for Policy; the
    // other kinds leave it unused.
    int value = 0;
};

// Looks every entity up by name in the given store, so the same list of steps can build equal
// commands on a second store during the replay; new entities and edited copies are passed to the
// command.
wxCommand* build(const Step& s, ax::UserManager& store)
{
    switch (s.kind) {
    case Step::AddUser:
        return new UndoRedoAddEntity(wxS("Add User"), new ax::User(S(s.newName)), store);
    case Step::AddGroup:
        return new UndoRedoAddEntity(wxS("Add Group"), new ax::Group(S(s.newName), store.getDefinitions()), store);
    case Step::Delete:
        return new UndoRedoDeleteEntity(wxS("Delete Entity"), store.findEntity(S(s.target)), store);
    case Step::UpdateUser: {
        // getUser needs an existing name; the random test only picks targets from the mirror's
        // current users.
        ax::User& old = store.getUser(S(s.target));
        auto* copy = new ax::User(old);
        // The copy is cleared of any listener taken over from old, so its edits below reach no
        // listener while it is outside the store.
        copy->setListener(nullptr);
        copy->setName(S(s.newName));
        copy->setDescription(S(s.description));
        copy->setEnabled(s.enabled);
        // The password follows from the description, e.g. "d3" gives "pw-d3", so a replayed step
        // sets the same text and snapshots that include passwords compare equal.
        copy->setPassword(S("pw-" + s.description));
        std::vector<ax::Group*> newGroups, oldGroups;
        for (const auto& g : s.groups)
            newGroups.push_back(&store.getGroup(S(g)));
        // The groups old belongs to right now, which the command gets as the memberships to return
        // to.
        store.getParentGroups(old, oldGroups);
        return new UndoRedoUpdateUser(wxS("Update User"), &old, copy, newGroups, oldGroups, store);
    }
    case Step::UpdateGroup: {
        ax::Group& old = store.getGroup(S(s.target));
        auto* copy = new ax::Group(S(s.newName), store.getDefinitions());
        *static_cast<ax::Entity*>(copy) = old;
        copy->setListener(nullptr);
        copy->setName(S(s.newName));
        copy->setDescription(S(s.description));
        copy->setEnabled(s.enabled);
        // The random test never lists the group as its own member, comparing names without letter
        // case.
        for (const auto& m : s.members)
            copy->addMember(store.findEntity(S(m)));
        // The definitions must hold an int permission "Clipwarden"/"Max Jobs"; the static_cast is
        // not checked at run time.
        static_cast<ax::IntPermission&>(copy->getPermissions()->getPermission(S("Clipwarden"), S("Max Jobs")))
            .setValue(s.value);
        return new UndoRedoUpdateGroup(wxS("Update Group"), &old, copy, store);
    }
    case Step::Policy: {
        ax::PermissionManager* old = store.getPolicies().getPolicy(S("User Accounts"));
        // The command gets the live policy as old and an edited copy, so undo can return to the
        // old settings.
        auto* copy = new ax::PermissionManager(*old);
        static_cast<ax::IntPermission&>(copy->getPermission(S("Password Restrictions"), S("Minimum Password Length")))
            .setValue(s.value);
        return new UndoRedoPolicy(wxS("Update Policy"), old, copy, S("User Accounts"), store);
    }
    }
    return nullptr;
}

class EntityCommands : public testing::Test {
protected:
    void SetUp() override
    {
        // The store is prepared and filled into the mirror before the listener is set, so the
        // mirror starts from the existing entities rather than from setup notifications.
        udfixture::prepare(runtime, store);
        prepareStore(store);
        mirror.fill(store);
        store.setListener(&mirror);
    }
    // The store outlives the mirror (members are destroyed in reverse order), so the listener is
    // cleared before the mirror goes.
    void TearDown() override { store.setListener(nullptr); }

    static void prepareStore(ax::UserManager& s)
    {
        ax::User* ann = udfixture::addUser(s, "ann", "a");
        ax::User* bob = udfixture::addUser(s, "bob", "b");
        ax::Group* ops = udfixture::addGroup(s, "ops");
        ax::Group* crew = udfixture::addGroup(s, "crew");
        // ann is in ops and crew, bob in crew, and ops itself in crew, so deleting ops must also
        // take it out of crew.
        s.setGroups(ann, { ops, crew });
        s.setGroups(bob, { crew });
        s.setGroups(ops, { crew });
    }

    fixture::Runtime runtime;
    ax::UserManager store;
    TreeMirror mirror;
    // A limit of -1 lets wxCommandProcessor keep an unlimited undo history.
    wxCommandProcessor processor { -1 };
};

TEST_F(EntityCommands, UndoOfDeleteGroupRestoresItsMembersAndItsMemberships)
{
    ax::Group* ops = &store.getGroup(S("ops"));
    ax::Group* crew = &store.getGroup(S("crew"));
    std::string before = udfixture::snapshot(store);
    // With storeIt true the processor keeps the command so it can be undone.
    ASSERT_TRUE(processor.Submit(new UndoRedoDeleteEntity(wxS("Delete Group"), ops, store), true));
    EXPECT_EQ(store.findEntity(S("ops")), nullptr);
    EXPECT_FALSE(crew->hasMember(ops));
    EXPECT_TRUE(mirror.matches(store));
    ASSERT_TRUE(processor.Undo());
    // Comparing whole snapshots checks that undo restores everything the snapshot records, not
    // just the name.
    EXPECT_EQ(udfixture::snapshot(store), before);
    EXPECT_TRUE(crew->hasMember(ops));
    EXPECT_TRUE(mirror.matches(store));
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(store.findEntity(S("ops")), nullptr);
}

TEST_F(EntityCommands, AddOfATakenNameIsRefusedAndUndoNeverRemovesAnEntityThatExistedBefore)
{
    ax::Entity* ann = store.findEntity(S("ann"));
    // "ANN" is "ann" to the store: the add is refused and its entity freed with the command.
    EXPECT_FALSE(processor.Submit(new UndoRedoAddEntity(wxS("Add User"), new ax::User(S("ANN")), store), true));
    EXPECT_EQ(store.findEntity(S("ann")), ann);
    // A refused command is not kept, so there is nothing to undo.
    EXPECT_FALSE(processor.CanUndo());

    ASSERT_TRUE(processor.Submit(new UndoRedoAddEntity(wxS("Add User"), new ax::User(S("User 1")), store), true));
    // Lookup by "user 1" finds "User 1": the store matches names without letter case.
    ax::Entity* added = store.findEntity(S("user 1"));
    ASSERT_NE(added, nullptr);
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(store.findEntity(S("User 1")), nullptr);
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(store.findEntity(S("User 1")), added); // the same object comes back
    EXPECT_TRUE(mirror.matches(store));
}

TEST_F(EntityCommands, UpdateToATakenNameFailsAndKeepsTheEditedEntity)
{
    ax::User& ann = store.getUser(S("ann"));
    auto* copy = new ax::User(ann);
    copy->setListener(nullptr);
    copy->setName(S("Bob"));
    // "Bob" clashes with the existing "bob" when letter case is ignored, so Do fails and ann stays
    // as she was.
    EXPECT_FALSE(processor.Submit(new UndoRedoUpdateUser(wxS("Update User"), &ann, copy, {}, {}, store), true));
    EXPECT_EQ(store.findEntity(S("ann")), &ann);
    EXPECT_NE(store.findEntity(S("bob")), nullptr);
    EXPECT_TRUE(store.getGroup(S("ops")).hasMember(&ann));
    EXPECT_TRUE(mirror.matches(store));
}

TEST_F(EntityCommands, UndoOfUpdateUserRestoresNameAndGroups)
{
    ax::User& ann = store.getUser(S("ann"));
    // The true form of the snapshot also takes in passwords.
    std::string before = udfixture::snapshot(store, true);
    auto* copy = new ax::User(ann);
    copy->setListener(nullptr);
    copy->setName(S("Anne"));
    // New groups {ops} against old {ops, crew}: the update takes ann out of crew.
    ASSERT_TRUE(processor.Submit(new UndoRedoUpdateUser(wxS("Update User"), &ann, copy, { &store.getGroup(S("ops")) },
                                                        { &store.getGroup(S("ops")), &store.getGroup(S("crew")) }, store),
                                 true));
    // After Do the copy is the entity held by the store, so membership is checked on it.
    EXPECT_TRUE(store.getGroup(S("ops")).hasMember(copy));
    EXPECT_FALSE(store.getGroup(S("crew")).hasMember(copy));
    EXPECT_TRUE(mirror.users.count("Anne"));
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(udfixture::snapshot(store, true), before);
    EXPECT_TRUE(mirror.users.count("ann"));
    EXPECT_TRUE(mirror.matches(store));
}

// Random do, undo and redo steps end where the same commands, done once each without
// undo, end; the notifications keep a mirror of the tree in step all the way.
TEST_F(EntityCommands, RandomDoUndoRedoEndsEqualToAReplayWithoutUndo)
{
    // Each seed builds its own runtime, store and mirror, apart from the fixture's.
    for (unsigned seed : { 1u, 2u, 3u, 4u, 5u, 6u }) {
        SCOPED_TRACE(seed);
        fixture::Runtime rt;
        ax::UserManager s;
        udfixture::prepare(rt, s);
        prepareStore(s);
        TreeMirror m;
        m.fill(s);
        s.setListener(&m);
        std::string initial = udfixture::snapshot(s, true);
        // done follows the processor's undo stack and undone its redo stack; a newly accepted
        // command clears undone, as the processor drops its redo list.
        std::vector<Step> done, undone;
        std::mt19937 rng(seed);
        int counter = 0;
        {
            wxCommandProcessor p(-1);
            auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
            for (int i = 0; i < 50; ++i) {
                // what runs 0 to 9: 0 and 1 undo when that is possible, otherwise 0 to 2 redo when
                // that is possible; everything else submits a new step.
                int what = static_cast<int>(rng() % 10);
                if (what < 2 && p.CanUndo()) {
                    ASSERT_TRUE(p.Undo());
                    undone.push_back(done.back());
                    done.pop_back();
                } else if (what < 3 && p.CanRedo()) {
                    ASSERT_TRUE(p.Redo());
                    done.push_back(undone.back());
                    undone.pop_back();
                } else {
                    // Candidate names come from the mirror, the tree's view, rather than from the
                    // store.
                    std::vector<std::string> users(m.users.begin(), m.users.end());
                    std::vector<std::string> groups(m.groups.begin(), m.groups.end());
                    std::vector<std::string> all = users;
                    all.insert(all.end(), groups.begin(), groups.end());
                    Step step { Step::Kind(rng() % 6), "", "", "", true, {}, {}, 0 };
                    // value falls in -1 to 18, so values outside the dialogs' 0 to 16 range are
                    // also submitted.
                    step.value = static_cast<int>(rng() % 20) - 1;
                    step.description = "d" + std::to_string(++counter);
                    // Roughly one step in three disables its entity.
                    step.enabled = rng() % 3 != 0;
                    // Sometimes a name of another entity in other letter case: refused.
                    auto newName = [&](const std::string& stem) {
                        // One time in five a lower-cased existing name plus "x" (e.g. "Group 3"
                        // gives "group 3x"), else one in seven an existing name as it stands, else
                        // stem plus counter such as "User 4".
                        return rng() % 5 == 0 && !all.empty() ? TreeMirror::lower(pick(all)) + "x"
                             : rng() % 7 == 0 && !all.empty() ? pick(all)
                                                                : stem + std::to_string(counter);
                    };
                    // A kind with nothing to act on falls back to adding a user, so pick never
                    // sees an empty list.
                    if ((step.kind == Step::Delete && all.empty()) || (step.kind == Step::UpdateUser && users.empty())
                        || (step.kind == Step::UpdateGroup && groups.empty()))
                        step.kind = Step::AddUser;
                    switch (step.kind) {
                    case Step::AddUser: step.newName = newName("User "); break;
                    case Step::AddGroup: step.newName = newName("Group "); break;
                    case Step::Delete: step.target = pick(all); break;
                    case Step::UpdateUser:
                        step.target = pick(users);
                        // Half the updates keep the target's own name, which is never refused as
                        // taken.
                        step.newName = rng() % 2 ? step.target : newName("u");
                        for (const auto& g : groups)
                            if (rng() % 2)
                                step.groups.push_back(g);
                        break;
                    case Step::UpdateGroup:
                        step.target = pick(groups);
                        step.newName = rng() % 2 ? step.target : newName("g");
                        for (const auto& e : all)
                            if (rng() % 3 == 0 && TreeMirror::lower(e) != TreeMirror::lower(step.target))
                                step.members.push_back(e);
                        break;
                    case Step::Policy: break;
                    }
                    // On failure wxCommandProcessor deletes the command and it is not recorded;
                    // only accepted steps go into done.
                    if (p.Submit(build(step, s), true)) {
                        done.push_back(step);
                        undone.clear();
                    }
                }
                // Checked after every step, refused ones included, so a notification sent by a
                // failed command also shows up.
                ASSERT_TRUE(m.matches(s)) << "after step " << i;
            }
            // The processor (and its commands, with whatever they own) goes here.
        }
        // Cleared only after the processor and its commands are gone, so the mirror is still
        // listening while they are destroyed.
        s.setListener(nullptr);

        fixture::Runtime rt2;
        ax::UserManager replay;
        udfixture::prepare(rt2, replay);
        prepareStore(replay);
        {
            // The replay does each done step once, in order, without undo; every one must be
            // accepted again.
            wxCommandProcessor p(-1);
            for (const Step& step : done)
                ASSERT_TRUE(p.Submit(build(step, replay), true));
        }
        EXPECT_EQ(udfixture::snapshot(s, true).substr(0, 0), "");
        // Passwords are compared too: the replay set the same texts.
        EXPECT_EQ(udfixture::snapshot(s, true), udfixture::snapshot(replay, true)) << "from\n" << initial;
        // And the store still saves and reads back to the same.
        ASSERT_TRUE(s.saveUsers(rt.folder()));
        ax::UserManager back;
        back.init(rt.folder());
        EXPECT_EQ(udfixture::snapshot(back), udfixture::snapshot(s));
    }
}

} // namespace
