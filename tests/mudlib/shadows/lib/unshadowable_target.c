// The test master refuses shadows in front of objects of this name.
string name() { return "protected"; }
