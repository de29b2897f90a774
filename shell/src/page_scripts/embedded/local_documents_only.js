// ==UserScript==
// @include %1://%2/*
// ==/UserScript==
// The metadata block of the bridge's scripts (%1 and %2: the local scheme and host): the engine
// starts them in local documents alone, so that site pages carry none of the bridge's code.
