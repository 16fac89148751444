// Every text the program shows, each once, as the layout of its records.
//
// A record's first character is its line movement on the screen (always a
// blank, or an empty record), so each text below begins with a blank.
// '/' ends a record; an item fills the next field (I3 a number, A23 a name).
#pragma once

#include "recio/record_format.h"
#include "texts/load_notices.h"

namespace peltori::screens {

// Start.
inline const RecordFormat Banner(
    "///'                     PELTORI'"
    "/'            VERSION 1.0 - MAY 5, 1988'"
    "///' Data bank of materials and their fire properties.'"
    "/' Its files PELNAM and PELDAT are read by the ORLIX fire simulation programs.'"
    "////' ****>  ALL INPUT SHOULD BE IN CAPITAL LETTERS'//");
inline const RecordFormat HelpText(
    "' This program creates and maintains a data base of materials and their'"
    "/' fire properties for use by the QTV/Talvorn fire simulation programs (ORLIX).'"
    "/' There are two files:'"
    "/'   PELNAM holds the names of the materials whose'"
    "/'              properties are stored.'"
    "/'   PELDAT holds the stored data.'//");
inline const RecordFormat SaveCompletedNotice("' An interrupted save was completed.'");
inline const RecordFormat SaveUndoneNotice("' An interrupted save was undone.'");
using texts::AfterBlankNameNotice;
using texts::AfterEndMarkNotice;
using texts::PastCapacityNotice;
inline const RecordFormat BankEmpty("' The data bank is empty.'");
inline const RecordFormat BankFull("' The data bank is full.'");

// Answers.
inline const RecordFormat ContinuePause("' Press \"RETURN\" <CR> to continue'");
inline const RecordFormat AnswerLine("A1");
inline const RecordFormat IsThisCorrect("' Is this correct? (Y/N)'");

// The material list and the menu.
inline const RecordFormat ListHeader(
    "' Material names currently in the data bank (jot down the number(s) of items'"
    "/' to be changed):'/");
// Up to three entries a record: number, one blank, name.
inline const RecordFormat ListEntries("3(I3, 1X, A23)");
inline const RecordFormat MaterialEntry("I3, 1X, A23");
inline const RecordFormat Menu(
    "' This program has SIX use options:'"
    "/'   A) Add a material to the data bank '"
    "/'   C) Change material data already in the bank '"
    "/'   D) Delete a material '"
    "/'   E) Exit program; write data base to disk file'"
    "/'   S) Sort (alphabetize) the data bank '"
    "/'   V) View a material in the bank'"
    "/' Enter your choice: A, C, D, E, S or V'");

// Names and comments.
inline const RecordFormat NameField("A23");
inline const RecordFormat CommentField("A75");
inline const RecordFormat NewNamePrompt(
    "' Enter name of the  NEW MATERIAL: THE NAME SHOULD START IN COLUMN 1.'//");
inline const RecordFormat ChangedNamePrompt("' Enter the new material name.'");
inline const RecordFormat NameConfirmation(
    "' The new material name is'/5X, I3, 1X, A23/' Is this correct? (Y/N)'");
inline const RecordFormat BlankNameRefused("' A BLANK NAME CANNOT BE STORED.'");
inline const RecordFormat CommentPrompt("' Enter new comments (75 charactrs max)'");
inline const RecordFormat CommentBlock("' Current material comment is'//1X, A75/");
inline const RecordFormat CurrentDataHeading("' Current data for ', A23, ' is'");

// Values.
inline const RecordFormat SheetLine("I3, 2X, A6, 5X, E10.5, 3X, A37");
inline const RecordFormat ValueQuestion(
    "' WHAT VALUE DO YOU WANT FOR THE ', A37, '?'/' THE FORMAT IS F15.5'/");
inline const RecordFormat Recapitulation("//' Recapitulation of data for this material'/");
inline const RecordFormat AnyCorrections("' Any corrections? ans (Y/N)'");
inline const RecordFormat CorrectionPrompt(
    "' Enter index number of item to be changed followed by a comma,'"
    "/' followed by the new value (F15.5).  Enter 0,0 to end changes.'");
inline const RecordFormat OutsidePermittedRange("' VALUE NUMBER OUTSIDE OF PERMITTED RANGE.'");
inline const RecordFormat NegativeRefused("' NEGATIVE VALUES CANNOT BE STORED.'");
inline const RecordFormat MoreValuesQuestion(
    "' DO YOU WANT TO CHANGE ANY MORE VALUES?. ENTER'/' \"Y\" IF SO.'");

// Change.
inline const RecordFormat ChangeNumberPrompt(
    "' Enter the number of the material whose data is to be changed.'");
inline const RecordFormat ChangeNameQuestion(
    "' DO YOU WANT TO CHANGE THE NAME OF THE MATERIAL? IF SO, ENTER \"Y\"'");

// Delete.
inline const RecordFormat DeleteNumberPrompt(
    "' Enter the number of the material to be deleted from the data bank'");
inline const RecordFormat DeleteConfirmation(
    "' The material to be deleted is'/I3, 1X, A23/' Proceed with deletion? Ans (Y/N)'");

// Sort.
inline const RecordFormat Sorting("' Sorting data base'");

// View.
inline const RecordFormat ViewNumberPrompt("' ENTER THE NUMBER OF THE MATERIAL TO BE DISPLAYED'");
inline const RecordFormat ViewNumberField("I3");
inline const RecordFormat OutsideDataBank("' NUMBER OUTSIDE RANGE OF DATA BANK'");

}  // namespace peltori::screens
