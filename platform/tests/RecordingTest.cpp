/*
 * Checks the recorders that take the place of message boxes, the progress window and file
 * dialogues in tests. Answers are queued beforehand and handed out in order, while the calls are
 * kept for inspection afterwards. With nothing queued, messages answer with the first button and
 * file choices act as cancelled.
 */
#include "platform/RecordingFileChoice.h"
#include "platform/RecordingMessages.h"
#include "platform/RecordingProgress.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(RecordingMessages, QueuedAnswersThenTheFirstButton) {
    RecordingMessages messages;
    messages.queueAnswer(Answer::No);
    messages.queueAnswer(Answer::Cancel);
    struct Case {
        Buttons buttons;
        Answer answer;
    } cases[] = {
        {Buttons::YesNo, Answer::No},        {Buttons::OkCancel, Answer::Cancel},
        {Buttons::YesNoCancel, Answer::Yes}, {Buttons::OkCancel, Answer::Ok},
        {Buttons::Ok, Answer::Ok},
    };
    // The first two rows use up No and Cancel; the other three find the queue empty.
    for (const auto& c : cases)
        EXPECT_EQ(messages.show("text", "Confirm", c.buttons, Severity::Confirmation), c.answer);
    // confirm draws on the same queue: empty means Yes and so true, the No queued next gives
    // false.
    EXPECT_TRUE(messages.confirm("Delete?"));
    messages.queueAnswer(Answer::No);
    EXPECT_FALSE(messages.confirm("Delete?"));
    messages.error("Could not read");
    // Five calls from the table, two confirms and one error make eight.
    ASSERT_EQ(messages.shown().size(), 8u);
    EXPECT_EQ(messages.shown().back().caption, "Error");
    EXPECT_EQ(messages.shown().back().severity, Severity::Error);
    EXPECT_EQ(messages.texts().back(), "Could not read");
}

TEST(RecordingProgress, KeepsWhatTheWindowWouldShow) {
    RecordingProgress progress;
    progress.start("Saving");
    EXPECT_TRUE(progress.active());
    progress.setText("Height tiles");
    progress.step(1, 8);
    progress.step(3, 8);
    progress.step(4, 0); // no maximum: full
    EXPECT_EQ(progress.caption(), "Saving");
    EXPECT_EQ(progress.text(), "Height tiles");
    EXPECT_EQ(progress.percent(), 100);
    // 1 of 8 is 12.5 and 3 of 8 is 37.5; halves go to the even neighbour.
    EXPECT_EQ(progress.percents(), (std::vector<int>{12, 38, 100}));
    progress.end();
    EXPECT_FALSE(progress.active());
    // One start, one text, three steps and one end.
    EXPECT_EQ(progress.events().size(), 6u);
}

TEST(RecordingFileChoice, AnswersInOrderAndCancelsWhenEmpty) {
    RecordingFileChoice choice;
    choice.queueAnswer("/a/model.c3d");
    choice.queueAnswer(std::vector<std::string>{"/a/1.obj", "/a/2.obj"});
    choice.queueCancel();
    choice.queueAnswer("/a/folder");
    EXPECT_EQ(choice.openFile("Open", "/a", "Models (*.c3d)"), "/a/model.c3d");
    EXPECT_EQ(choice.openFiles("Open", "/a", "OBJ (*.obj)"),
              (std::vector<std::string>{"/a/1.obj", "/a/2.obj"}));
    // A queued cancel takes its own place in the queue, so the folder behind it still reaches the
    // next call.
    EXPECT_EQ(choice.saveFile("Save", "/a", "GAU files (*.gau)"), std::nullopt);
    EXPECT_EQ(choice.chooseFolder("Folder", "/"), "/a/folder");
    EXPECT_EQ(choice.openFile("Open", "/", ""), std::nullopt); // nothing queued
    // Cancelled and unanswered calls are recorded as well, so index 2 is the save request.
    ASSERT_EQ(choice.requests().size(), 5u);
    EXPECT_EQ(choice.requests()[2].kind, RecordingFileChoice::Kind::SaveFile);
    EXPECT_EQ(choice.requests()[2].filter, "GAU files (*.gau)");
}
