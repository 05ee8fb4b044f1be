#ifdef  // error-here: Illegal # command
#endif
