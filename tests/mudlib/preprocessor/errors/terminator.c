string s = @ END  // error-here: Illegal terminator
x
END;
