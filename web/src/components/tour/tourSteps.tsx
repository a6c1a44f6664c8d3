import { Check, FileText, Shield, Sparkles, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

export interface TourStep {
  Icon: LucideIcon;
  iconColour: string;
  badge: string;
  title: string;
  body: ReactNode;
  highlight: string;
}

export const TOUR_STEPS: TourStep[] = [
  {
    Icon: Check,
    iconColour: '#22D3EE',
    badge: 'Step 1 of 4 · Zero Setup',
    title: 'TORLU watches everything automatically',
    body: "You don't need to pick folders or organize tasks. TORLU runs silently in the background and groups the apps, files, and browser tabs you were working on so you never lose your place.",
    highlight: 'Passwords, incognito windows, and banking sites are automatically ignored.',
  },
  {
    Icon: Sparkles,
    iconColour: '#FF6A00',
    badge: 'Step 2 of 4 · Ask Anytime',
    title: 'Lost in the sauce? Just ask TORLU',
    body: 'Use the Ask TORLU bar on Focus (or press Ctrl+K anywhere on Windows) to ask plain-English questions like "Where was that report?" or "What was I doing?" and jump straight back in with one click.',
    highlight: 'Every answer includes a direct 1-click button to reopen your exact files and tabs.',
  },
  {
    Icon: FileText,
    iconColour: '#FF6A00',
    badge: 'Step 3 of 4 · Optional Morning Report',
    title: 'A 30-second recap every morning',
    body: 'Open Briefing to see a short, bulleted list of what you worked on yesterday, a quick goal reminder, and 1-click links to pick right back up—even if you shut down your PC.',
    highlight: 'Prefer to skip it? You can flip Morning Report off anytime with one switch.',
  },
  {
    Icon: Shield,
    iconColour: '#FF6A00',
    badge: 'Step 4 of 4 · Private & Optional Cloud',
    title: 'Private on this PC by default',
    body: 'Everything stays on your computer with zero account required. Whenever you want to sync across devices or connect Orvane Cloud AI, sign in with Google or GitHub inside Settings.',
    highlight: 'Click Watching Everything in the top bar anytime to Pause or enable Private Shield.',
  },
];
