/*
 * Binds the program's messages: questions, progress notes, errors and short fragments that are
 * joined into longer messages. BindTexts is a straight list of TextSection::Add calls, and each
 * one ties a member to a key and a default English text. Many of the texts are printf-style
 * formats, so the placeholders in a translation must agree in number, type and order with the
 * values that will be filled in. Some entries take their key and default from shared constants
 * instead of literals written here. Binding has to come before the first message is shown.
 */
#include "settings/texts/TextsMessages.h"

#include <cstddef>

#include "core/fs/FileHelpers.h"
#include "core/instrument/CalibChecker.h"

TextsMessages g_TextsMessages;

// There is no branch and no return value, so this method reports nothing about a single entry. No
// call uses the result of an earlier one; the order only keeps related messages together. Where
// the key is a literal it repeats the member name, and the optional last argument explains the
// text or its placeholders.
void TextsMessages::BindTexts() {
  // The compiler joins the two adjacent literals into one text. The space after "number of" is
  // what keeps the words apart, so it must stay when the text is wrapped differently.
  TextSection::Add(MemNotAvail,
                   L"MemNotAvail",
                   L"Memory size required by measurements is higher then available memory. Decrease number of "
                   L"samples or lines.");
  // The question names both choices, and the next two entries are the captions for them. Translate
  // the three together, or the words in the brackets will no longer match the buttons.
  TextSection::Add(ExportAllOneQuestion, L"ExportAllOneQuestion", L"Export (All/One)?");
  TextSection::Add(ExportAllBtn, L"ExportAllBtn", L"All", L"Export All measurements");
  TextSection::Add(ExportOneBtn, L"ExportOneBtn", L"One", L"Export One measurement");
  TextSection::Add(OverwriteQuestion, L"OverwriteQuestion", L"Overwrite %s?", L"%s will be replaced with name of item");
  // A separate text from OverwriteQuestion because it also names the place. With a project called
  // Pump it reads: Overwrite Pump in analyzer?
  TextSection::Add(OverwriteInAnalyzer,
                   L"OverwriteInAnalyzer",
                   L"Overwrite %s in analyzer?",
                   L"%s will be replaced with name of project");
  TextSection::Add(OverwriteInRunup,
                   L"OverwriteInRunup",
                   L"Overwrite %s in runup?",
                   L"%s will be replaced with name of project");
  // ALL and EMPTY in the question are the captions of the two entries below, down to the capitals.
  // Change one and the other has to follow.
  TextSection::Add(MeasureAllEmptyQuestion, L"MeasureAllEmptyQuestion", L"Meassure ALL or EMPTY measurements only?");
  TextSection::Add(MeasureAllBtn, L"MeasureAllBtn", L"ALL", L"Possibility ALL for MeasureAllEmptyQuestion");
  TextSection::Add(MeasureEmptyBtn, L"MeasureEmptyBtn", L"EMPTY", L"Possibility EMPTY for MeasureAllEmptyQuestion");
  TextSection::Add(WrongName, L"WrongName", L"Wrong name");
  // The %d needs an integer: a limit of 20 gives "At most 20 characters". Printf-style formatting
  // doesn't convert, so passing a string here would be undefined behaviour.
  TextSection::Add(TextLimitReached,
                   L"TextLimitReached",
                   L"At most %d characters",
                   L"Shown under a typed text that reached its length; %d the length");
  TextSection::Add(GapChannelWarning,
                   L"GapChannelWarning",
                   L"DC gap channel not set correctly.\nDifferent units, sensitivities or positions defined.");
  TextSection::Add(DeleteNotices, L"DeleteNotices", L"Delete notices?");
  TextSection::Add(VirtualSensorEditing,
                   L"VirtualSensorEditing",
                   L"The new values will be used only for analysing.\nNothing is rewritten in record.");
  TextSection::Add(NoticesNotOpened, L"NoticesNotOpened", L"Notices could not be opened");
  TextSection::Add(NoticesNotSaved, L"NoticesNotSaved", L"Notices could not be saved");
  TextSection::Add(BatteryLow, L"BatteryLow", L"Battery Low");
  TextSection::Add(Converting, L"Converting", L"Converting...");
  TextSection::Add(Convert, L"Convert", L"Old format. Convert?");
  TextSection::Add(InvalidThChannel, L"InvalidThChannel", L"Invalid treshold channel");
  TextSection::Add(CannotOpen, L"CannotOpen", L"Cannot open");
  // The first of three outcomes for a damaged file. Here the backup took its place; in
  // DamagedKeptAs no backup could be loaded, and in BackupOfAnotherRecording there was one but it
  // was turned down. They are separate texts because the user is left with different data in each
  // case.
  TextSection::Add(DamagedBackupLoaded,
                   L"DamagedBackupLoaded",
                   L"%s was damaged; its backup was loaded",
                   L"%s will be replaced by the file's path");
  // Three strings are filled in by position: path, reason, new path. For example, a.rec, "the file
  // is empty" and a.bad give "a.rec is damaged (the file is empty). It was kept as a.bad; no
  // backup could be loaded." A translation that moved the reason in front of the path would show
  // them swapped, since plain %s placeholders carry no numbers.
  TextSection::Add(DamagedKeptAs,
                   L"DamagedKeptAs",
                   L"%s is damaged (%s). It was kept as %s; no backup could be loaded.",
                   L"the file's path, the reason, the path it was kept under");
  TextSection::Add(BackupOfAnotherRecording,
                   L"BackupOfAnotherRecording",
                   L"%s is damaged; its backup belongs to another recording and was not loaded",
                   L"%s will be replaced by the file's path");
  // Lowercase and without a full stop, so it can stand inside another sentence, as a reason in
  // brackets does in DamagedKeptAs.
  TextSection::Add(FileIsEmpty, L"FileIsEmpty", L"the file is empty");
  // This text and the next mirror each other: a file found in place of a folder, and a folder
  // found in place of a file. Mixing them up would send the user looking for the wrong thing.
  TextSection::Add(FileWhereFolderBelongs,
                   L"FileWhereFolderBelongs",
                   L"%s is a file where a folder belongs",
                   L"%s will be replaced by the file's path");
  TextSection::Add(FolderWhereFileBelongs,
                   L"FolderWhereFileBelongs",
                   L"%s is a folder where a file belongs",
                   L"%s will be replaced by the folder's path");
  TextSection::Add(CannotAddItem, L"CannotAddItem", L"Cannot add item");
  TextSection::Add(CannotCopyItem, L"CannotCopyItem", L"Cannot copy item");
  TextSection::Add(CannotDeleteItem, L"CannotDeleteItem", L"Cannot delete item");
  TextSection::Add(CannotRewriteItem, L"CannotRewriteItem", L"Cannot rewrite item");
  TextSection::Add(CannotDeleteItems, L"CannotDeleteItems", L"Cannot delete items");
  // The HWB variants state a reason, while the plain CannotDeleteItem gives none. Deleting,
  // editing and renaming have such a variant; adding, copying, rewriting and clearing do not.
  TextSection::Add(CannotDeleteHwbItems, L"CannotDeleteHwbItems", L"Items created in HWB cannot be deleted.");
  TextSection::Add(CannotEditItem, L"CannotEditItem", L"Cannot edit item");
  TextSection::Add(CannotEditHwbItems, L"CannotEditHwbItems", L"Items created in HWB cannot be changed.");
  TextSection::Add(CannotClearItem, L"CannotClearItem", L"Cannot clear item");
  TextSection::Add(CannotRenameItem, L"CannotRenameItem", L"Cannot rename item");
  TextSection::Add(CannotRenameHwbItems, L"CannotRenameHwbItems", L"Items created in HWB cannot be renamed.");
  TextSection::Add(RecFromBegin, L"RecFromBegin", L"Start the record from the beginning?");
  TextSection::Add(RecSelSaved, L"RecSelSaved", L"Selection saved");
  TextSection::Add(RecSelNotSaved, L"RecSelNotSaved", L"Selection not saved");
  TextSection::Add(CheckingDisk, L"CheckingDisk", L"Checking KT9_DISC");
  TextSection::Add(CheckingDiskErrorFixed, L"CheckingDiskErrorFixed", L"KT9_DISC errors found and fixed");
  // The line break separates the finding from the advice. Unlike the entry above, this one asks
  // the user to act, because the errors remain on the disc.
  TextSection::Add(CheckingDiskErrorNotFixed,
                   L"CheckingDiskErrorNotFixed",
                   L"KT9_DISC errors could not be fixed\nPlease format KT9_DISC");
  // One text written as two literals. The space at the end of the first keeps "Signal" and
  // "source." apart, and the slash shows the menu path the user should follow.
  TextSection::Add(SignalBoardNotConnected,
                   L"SignalBoardNotConnected",
                   L"Signal board is not connected. Only measurements from record are available. Use Global/Signal "
                   L"source.");
  TextSection::Add(EnterValue, L"EnterValue", L"Enter value");
  TextSection::Add(SensorPositionsUndefined, L"SensorPositionsUndefined", L"Positions of sensors are not defined.");
  TextSection::Add(SensorPositionsError,
                   L"SensorPositionsError",
                   L"Positions of sensors A = %d\u00B0 and B = %d\u00B0 do not enable orbit graph.");
  // In a format, %% prints one percent sign, so the value 95 gives "95% of disc is full." Writing
  // a single % there would make the formatter read the following characters as another
  // placeholder.
  TextSection::Add(FullDisk, L"FullDisk", L"%d%% of disc is full.\nLonger measurements not available.");
  TextSection::Add(PowerOffQuestion, L"PowerOffQuestion", L"Power off the instrument?");
  TextSection::Add(LogOffQuestion, L"LogOffQuestion", L"Log off?");
  TextSection::Add(AutoPowerOff, L"AutoPowerOff", L"Auto Power Off");
  // The key says load, but the text asks about an export to KT9_DISC. Go by the text when picking
  // an entry from this group: SavingToHWb accompanies an export, LoadingFromHwb an import.
  TextSection::Add(LoadToHwbQuestion, L"LoadToHwbQuestion", L"Export %s to KT9_DISC?");
  TextSection::Add(SavingToHWb, L"SavingToHWb", L"Exporting to KT9_DISC...");
  TextSection::Add(LoadingFromHwb, L"LoadingFromHwb", L"Importing from KT9_DISC...");
  TextSection::Add(RecordContainsDataRewrite,
                   L"RecordContainsDataRewrite",
                   L"Record contains data.\nData will be rewritten.");
  TextSection::Add(SaveData, L"SaveData", L"Save data?");
  TextSection::Add(SaveChangesQuestion, L"SaveChangesQuestion", L"Save changes?");
  TextSection::Add(NoUpdateFiles, L"NoUpdateFiles", L"No Update File Found.");
  TextSection::Add(RecordAllChannelsOff, L"RecordAllChannelsOff", L"All Channels Off");
  TextSection::Add(RecordError, L"RecordError", L"Record Error");
  TextSection::Add(FileCouldNotBeCopied, L"FileCouldNotBeCopied", L"File %s could not be copied.");
  // The channel is a string here and in the DC message below, not a number, so an integer has to
  // be turned into text first. The tacho message has no placeholder at all.
  TextSection::Add(RecordNotContainsAcChannel, L"RecordNotContainsAcChannel", L"Record does not contain ac channel %s");
  TextSection::Add(RecordNotContainsDcChannel, L"RecordNotContainsDcChannel", L"Record does not contain dc channel %s");
  TextSection::Add(RecordNotContainsTachoChannel,
                   L"RecordNotContainsTachoChannel",
                   L"Record does not contain tacho channel");
  // The first line gives the cause and the second the consequence. The condition is any value
  // other than 1, so 2 pulses per rotation is enough to rule out the tacho trigger.
  TextSection::Add(TachoPulsesPerRotationTachoNotAvailable,
                   L"TachoPulsesPerRotationTachoNotAvailable",
                   L"Tacho pulses per rotation not equal 1.\nTacho trigger is not available.");
  TextSection::Add(ConnectedToPC, L"ConnectedToPC", L"Connected to PC");
  TextSection::Add(DisconnectUsbCable, L"DisconnectUsbCable", L"Disconnect USB Cable.");
  // The user sees a line break only where the \n stands, after "Hardware". The split between the
  // two literals is just for the source and leaves no trace in the text.
  TextSection::Add(SafelyRemoveWarning,
                   L"SafelyRemoveWarning",
                   L"To prevent data loss, always use Safely Remove Hardware\nicon on your computer before "
                   L"unplugging the USB cable!");
  TextSection::Add(Closing, L"Closing", L"Closing...");
  TextSection::Add(Saving, L"Saving", L"Saving...");
  TextSection::Add(Loading, L"Loading", L"Loading...");
  TextSection::Add(Clearing, L"Clearing", L"Clearing...");
  TextSection::Add(Deleting, L"Deleting", L"Deleting...");
  // The name goes after the colon, so it needs no grammatical agreement with the sentence in other
  // languages. NotSaved and DeletedInPart are built the same way.
  TextSection::Add(NotDeleted, L"NotDeleted", L"Not deleted: %s");
  TextSection::Add(NotSaved, L"NotSaved", L"Not saved: %s");
  // Not interchangeable with NotDeleted: here some of the data is already gone and only the
  // remainder still exists.
  TextSection::Add(DeletedInPart, L"DeletedInPart", L"Deleted in part, the rest is kept: %s");
  TextSection::Add(ClearingChecks, L"ClearingChecks", L"Clearing Checks...");
  TextSection::Add(Copying, L"Copying", L"Copying...");
  TextSection::Add(LoadingBitmaps, L"LoadingBitmaps", L"Loading Bitmaps...");
  TextSection::Add(EnterName, L"EnterName", L"Enter the name.");
  // Has the same default text as EnterName but its own key, so the two prompts can be worded
  // differently without a change to the code that shows them.
  TextSection::Add(EnterNewName, L"EnterNewName", L"Enter the name.");
  TextSection::Add(EnterUffName, L"EnterUffName", L"Enter the uff file name");
  TextSection::Add(EnterWavName, L"EnterWavName", L"Enter the wav name");
  // Asks for a number's value and not for a name, unlike its neighbours, so it shouldn't be swept
  // up in a common rewording of the name prompts.
  TextSection::Add(EnterWavFullscaleValue, L"EnterWavFullscaleValue", L"Enter the wav full scale value");
  TextSection::Add(EnterCsvName, L"EnterCsvName", L"Enter the csv file name");
  TextSection::Add(EnterProjectName, L"EnterProjectName", L"Enter the project name.");
  TextSection::Add(EnterRouteName, L"EnterRouteName", L"Enter the route name.");
  TextSection::Add(EnterSetName, L"EnterSetName", L"Enter the set name.");
  TextSection::Add(EnterPointName, L"EnterPointName", L"Enter the point name.");
  TextSection::Add(EnterL1Name, L"EnterL1Name", L"Enter the L1 name.");
  TextSection::Add(EnterMachineName, L"EnterMachineName", L"Enter the machine name.");
  TextSection::Add(EnterL2Name, L"EnterL2Name", L"Enter the L2 name.");
  TextSection::Add(EnterMeasName, L"EnterMeasName", L"Enter the meas name.");
  TextSection::Add(InvalidName, L"InvalidName", L"Invalid name.");
  TextSection::Add(SavingToHWB, L"SavingToHWB", L"Exporting to KT9_DISC...");
  TextSection::Add(Delete, L"Delete", L"Delete");
  // The bare word above has no placeholder, while this question takes an integer: 3 gives "Delete
  // (3 items)?" Clear and ClearItems are paired in the same way.
  TextSection::Add(DeleteItems, L"DeleteItems", L"Delete (%d items)?");
  TextSection::Add(Clear, L"Clear", L"Clear");
  TextSection::Add(ClearItems, L"ClearItems", L"Clear (%d items)?");
  TextSection::Add(DeleteMeas, L"DeleteMeas", L"Delete Meas?");
  TextSection::Add(BalancerNotOpened, L"BalancerNotOpened", L"Balancer could not be opened.");
  TextSection::Add(BadParam, L"BadParam", L"Bad Parameters");
  TextSection::Add(Error, L"Error", L"Error");
  TextSection::Add(Warning, L"Warning", L"Warning");
  TextSection::Add(StopMeasFirst, L"StopMeasFirst", L"Stop the measurement first.");
  TextSection::Add(CloseWindowFirst, L"CloseWindowFirst", L"Close the open window first.");
  TextSection::Add(NothingRecorded, L"NothingRecorded", L"Nothing was recorded.");
  // A fragment, not a sentence. As its note shows, the parameter goes in front and the limit
  // behind, so a parameter called Lines with the limit 0 gives "Lines: must be greater than 0".
  // The lowercase start and missing full stop are needed for that, also in the three comparisons
  // that follow.
  TextSection::Add(MustBeGreaterThan,
                   L"MustBeGreaterThan",
                   L"must be greater than",
                   L"Parameter: must be greater than limit");
  TextSection::Add(MustBeLessThan, L"MustBeLessThan", L"must be less than", L"Parameter: must be less than limit");
  // Differs from MustBeGreaterThan at the limit itself. With a limit of 10, the value 10 is
  // accepted under this wording and refused under the other, so the text chosen has to match the
  // comparison made in the check.
  TextSection::Add(MustBeGreaterOrEqTo,
                   L"MustBeGreaterOrEqTo",
                   L"must be greater or equal to",
                   L"Parameter: must be greater or equal to limit");
  TextSection::Add(MustBeLessOrEqTo,
                   L"MustBeLessOrEqTo",
                   L"must be less or equal to",
                   L"Parameter: must be less or equal to");
  // This text and the next two start in lowercase like the comparisons above, so they too can
  // follow the name of a parameter.
  TextSection::Add(InvalidValue, L"InvalidValue", L"invalid value");
  TextSection::Add(IncorrectChannels, L"IncorrectChannels", L"incorrect channels");
  TextSection::Add(UnknownDataType, L"UnknownDataType", L"unknown data type");
  // Takes three strings and then one integer, in that order. Filled with mm, Spectrum, g and 2 it
  // reads "mm in Spectrum is not available for sensor unit (g-ch2)". Changing the order in a
  // translation would hand a string to %d.
  TextSection::Add(UnrelatedUnits, L"UnrelatedUnits", L"%s in %s is not available for sensor unit (%s-ch%d)");
  // The shorter form, for when no sensor is to be named. It takes only the first two strings, so
  // it can't stand in for UnrelatedUnits with the same argument list.
  TextSection::Add(InAdmissibleUnit, L"InAdmissibleUnit", L"%s in %s is not available");
  // Fmin is filled in as a string, so the number has to be formatted beforehand, together with a
  // unit if one is wanted.
  TextSection::Add(UnrelatedUnitsIntegration,
                   L"UnrelatedUnitsIntegration",
                   L"integration is not valid for Fmin %s",
                   L"%s will be replaced with value of Fmin");
  // This and the next two messages share a pattern: the measurement type stands in brackets and
  // the condition follows. The type is a text that is inserted whole, so the sentence around it
  // should work for any wording of the type.
  TextSection::Add(ExternalTrigError,
                   L"ExternalTrigError",
                   L"measurement (%s) is not allowed with external trigger",
                   L"%s will be replaced with measurement type text");
  TextSection::Add(PulsesPerRotationError,
                   L"PulsesPerRotationError",
                   L"measurement (%s) is not allowed with pulses per rotation not equal 1",
                   L"%s will be replaced with measurement type text");
  // States a condition under which averaging works, whereas the two messages above state what is
  // not allowed. Keep that direction when translating, or the meaning is reversed.
  TextSection::Add(AvgTachoError,
                   L"AvgTachoError",
                   L"measurement (%s) can be averaged only with tacho trigger",
                   L"%s will be replaced with measurement type text");
  TextSection::Add(TriggerControledError, L"TriggerControledError", L"Trigger required");
  TextSection::Add(NoMeasurableGraph, L"NoMeasurableGraph", L"Nothing to Meas");
  TextSection::Add(ProjectNotOpened, L"ProjectNotOpened", L"Project could not be opened.");
  TextSection::Add(SensorDifference, L"SensorDifference", L"Difference between sensors in route and instrument");
  TextSection::Add(MeasContainsData, L"MeasContainsData", L"Meas already contains data");
  TextSection::Add(MeasPlaceContainsData, L"MeasPlaceContainsData", L"Meas point already contains data");
  TextSection::Add(SensorDifferenceCh, L"SensorDifferenceCh", L"Ch");
  TextSection::Add(SensorDifferenceScript, L"SensorDifferenceScript", L"Script");
  TextSection::Add(SensorDifferenceInstrument, L"SensorDifferenceInstrument", L"Instrument");
  TextSection::Add(ExportConfigQuestion, L"ExportConfigQuestion", L"Export config file?");
  TextSection::Add(SetBrightness, L"SetBrightness", L"Set Brightness");
  // Key and default come from one row of kFileHelperTexts, so the wording is defined once and this
  // entry can't drift away from the table. Both expressions must use the same index; with two
  // different ones the text would be filed under the key of another message.
  TextSection::Add(ErrCreatDir, kFileHelperTexts[kTextErrCreatDir].key, kFileHelperTexts[kTextErrCreatDir].defaultText);
  TextSection::Add(ErrOpenFile, kFileHelperTexts[kTextErrOpenFile].key, kFileHelperTexts[kTextErrOpenFile].defaultText);
  TextSection::Add(ErrReadFile, kFileHelperTexts[kTextErrReadFile].key, kFileHelperTexts[kTextErrReadFile].defaultText);
  // Uses literals, unlike the entries around it that read kFileHelperTexts, so a change of wording
  // is made right here.
  TextSection::Add(ErrWriteFile, L"ErrWriteFile", L"Error while writing file");
  TextSection::Add(ErrMoveFile, kFileHelperTexts[kTextErrMoveFile].key, kFileHelperTexts[kTextErrMoveFile].defaultText);
  TextSection::Add(ErrGetFileStatus, L"ErrGetFileStatus", L"Error while getting file status");
  TextSection::Add(ErrDelete, kFileHelperTexts[kTextErrDelete].key, kFileHelperTexts[kTextErrDelete].defaultText);
  TextSection::Add(ErrSaveImage, L"ErrSaveImage", L"Error while saving image");
  TextSection::Add(KT9DiscNotFound, L"KT9DiscNotFound", L"KT9_DISC not found");
  // A format despite reading like a plain sentence: the %s takes the directory name, so the text
  // must not be shown unformatted.
  TextSection::Add(ImageStorageDestFmt,
                   L"ImageStorageDestFmt",
                   L"The image will be stored in the %s directory on KT9_DISC");
  TextSection::Add(ErrExportCsv, L"ErrExportCsv", L"Error while exporting csv");
  TextSection::Add(ErrReadingProject, L"ErrReadingProject", L"Error while reading project");
  TextSection::Add(EmptyProject, L"EmptyProject", L"Empty project");
  TextSection::Add(WrongLevel, L"WrongLevel", L"Wrong Level");
  TextSection::Add(ErrWritingScript, L"ErrWritingScript", L"Error while writing script");
  TextSection::Add(ErrStartingLinearization, L"ErrStartingLinearization", L"Error while starting linearization");
  TextSection::Add(ErrInitializingIir, L"ErrInitializingIir", L"Error while initializing iir filter");
  TextSection::Add(ImportOk, L"ImportOk", L"Import OK");
  TextSection::Add(ErrReadingCalibrationFile, L"ErrReadingCalibrationFile", L"Error while reading calibration file");
  TextSection::Add(ErrWritingCalibrationFile, L"ErrWritingCalibrationFile", L"Error while writing calibration file");
  TextSection::Add(ErrConvertingUnits, L"ErrConvertingUnits", L"Error while converting units");
  TextSection::Add(ErrCreatingProject, L"ErrCreatingProject", L"Error while creating project");
  TextSection::Add(ErrCopyingProject, L"ErrCopyingProject", L"Error while copying project");
  TextSection::Add(ErrRenamingProject, L"ErrRenamingProject", L"Error while renaming project");
  TextSection::Add(ErrClearingProject, L"ErrClearingProject", L"Error while clearing project");
  TextSection::Add(ErrOpeningProject, L"ErrOpeningProject", L"Error while opening project");
  TextSection::Add(ErrSavingProject, L"ErrSavingProject", L"Error while saving project");
  // Key and default are named constants defined outside this method, so a change to the
  // calibration message has to be made where they are defined.
  TextSection::Add(CalibrationOutOfDate, kCalibrationOutOfDateKey, kCalibrationOutOfDateText);
  TextSection::Add(IcpOnWarning, L"IcpOnWarning", L"ICP is on!");
  TextSection::Add(ConfirmQuestion, L"ConfirmQuestion", L"Confirm?");
  // Asks only about the copy on KT9_DISC. The notification below adds that the one on the
  // instrument stays, and it has no placeholder, so only this text needs the project name.
  TextSection::Add(DeleteFromFlashQuestion,
                   L"DeleteFromFlashQuestion",
                   L"Delete %s from KT9_DISC?",
                   L"%s will be replaced by project name");
  // The two literals form one text, and the space after "delete it" joins them. Its second
  // sentence is what tells the user that the project is not lost, so it shouldn't be shortened
  // away.
  TextSection::Add(DeleteFromFlashNotification,
                   L"DeleteFromFlashNotification",
                   L"The project has not been used for a long time. Deleting it from KT9_DISC will not delete it "
                   L"from the instrument.");
  TextSection::Add(BasicMeasurements, L"BasicMeasurements", L"Basic measurements");
  TextSection::Add(InsertBasicMeasurement, L"InsertBasicMeasurement", L"Insert basic measurement");
  TextSection::Add(DeleteBasicMeasurement, L"DeleteBasicMeasurement", L"Delete basic measurement");
  // The escaped quotes are part of the shown text and set the name off from the sentence. For a
  // measurement called Overall it reads: Do you really want to delete "Overall" from the basic
  // measurement list?
  TextSection::Add(DeleteBasicMeasurementQuestion,
                   L"DeleteBasicMeasurementQuestion",
                   L"Do you really want to delete \"%s\" from the basic measurement list?",
                   L"%s will be replaced by basic meas name");
  // General texts without a placeholder: they don't say which file or project failed. Where the
  // object is known, a more specific entry such as ErrSavingProject or NotSaved tells the user
  // more.
  TextSection::Add(ErrSaving, L"ErrSaving", L"Error while saving");
  TextSection::Add(ErrLoading, L"ErrLoading", L"Error while loading");
  // A progress note, while the next entry reports that the same step failed. Both concern the
  // backup and not the original file, which ErrLoading leaves open.
  TextSection::Add(LoadingBackup, L"LoadingBackup", L"Loading backup");
  TextSection::Add(ErrLoadingBackup, L"ErrLoadingBackup", L"Error while loading backup");
  TextSection::Add(EnterDateTime, L"EnterDateTime", L"Enter date and time");
}
