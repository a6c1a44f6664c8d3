import type { Tab } from '../../frame/frameState';
import { TorluLogo } from '../TorluLogo';
import { displayedState } from './displayedState';
import { PrimaryNav } from './PrimaryNav';
import { QuickTourPill } from './QuickTourPill';
import { SettingsGear } from './SettingsGear';
import { StatusMenu } from './StatusMenu';
import { WindowButtons } from './WindowButtons';

export interface TitleBarProps {
  activeTab: Tab;
  onSelectTab(tab: Tab): void;
  briefCount: number;
  collectorState: string;
  isPaused: boolean;
  showQuickTourPill: boolean;
  onPauseMinutes(minutes: number): Promise<void>;
  onChangeState(state: string): Promise<void>;
  onOpenTour(): void;
}

export function TitleBar(props: TitleBarProps) {
  const { activeTab, onSelectTab } = props;
  const shown = displayedState(props.collectorState, props.isPaused);
  return (
    <header
      data-torlu-drag-region=""
      className="grid grid-cols-[1fr_auto_1fr] gap-[12px] items-center h-[46px] shrink-0 px-[12px] bg-[#02050B] border-b border-[#1E293B] select-none"
    >
      <div data-torlu-drag-region="" className="flex items-center h-full">
        <button
          type="button"
          title="TORLU"
          onClick={() => onSelectTab('focus')}
          className="bg-transparent border-0 p-0 cursor-pointer"
        >
          <TorluLogo mode={shown.state} size={24} />
        </button>
      </div>
      <PrimaryNav activeTab={activeTab} briefCount={props.briefCount} onSelectTab={onSelectTab} />
      <div className="flex items-center justify-end gap-[6px] h-full">
        {props.showQuickTourPill && <QuickTourPill onOpenTour={props.onOpenTour} />}
        <StatusMenu
          collectorState={props.collectorState}
          isPaused={props.isPaused}
          onPauseMinutes={props.onPauseMinutes}
          onChangeState={props.onChangeState}
        />
        <SettingsGear activeTab={activeTab} onSelectTab={onSelectTab} />
        <WindowButtons />
      </div>
    </header>
  );
}
