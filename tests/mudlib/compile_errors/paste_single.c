int a#b;  // error-here: Single '#' in identifier -- use '##' for token pasting
