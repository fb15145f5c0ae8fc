// Placeholder so that the widget library has a source until the first window lands.
